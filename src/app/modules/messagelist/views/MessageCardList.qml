import QtQuick
import Pelomar

// The list of message cards; its delegates reach the controller through it.
ListView {
    property MessagelistController controller: null
}
