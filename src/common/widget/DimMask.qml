import QtQuick

// The mask a modal pop-up lays over the page behind it: black at 46 %, in either theme (the style's own
// is a light grey in the dark theme).
Rectangle {
    color: "#75000000"
}
