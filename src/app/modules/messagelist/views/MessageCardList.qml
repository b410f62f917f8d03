import QtQuick
import Pelomar

// The list of message cards; its delegates reach the controller and the swipe group through it.
ListView {
    property MessagelistController controller: null
    property SlidableGroup group: null
}
