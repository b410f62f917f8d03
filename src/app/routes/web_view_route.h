#pragma once

struct AppRoute;

// The in-app web page as the navigator pushes it: a page object, not part of the named route table.
namespace WebViewRoute {
const AppRoute &page();
}
