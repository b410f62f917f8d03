#pragma once

// Qt 6.4 reports every Qt Quick item as enabled on the accessibility bus, also a disabled button or a
// control inside a disabled parent. install() puts a layer over the items' accessible interfaces that adds
// the disabled state (and takes away focusable) while the item is not enabled, and tells the bus when that
// changes. Everything else the item's own interface answers. Call it once, before the first view loads.
namespace AccessibleEnabledState {

void install();

} // namespace AccessibleEnabledState
