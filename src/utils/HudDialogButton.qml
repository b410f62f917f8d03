import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// A text button of a standard dialog; it is hidden when the dialog has no button at its place.
Button {
    property int dialogId: 0
    property int buttonIndex: 0

    objectName: "hudButton"
    visible: text !== ""
    flat: true
    font.pixelSize: 15 * ScreenAdapt.factor
    font.capitalization: Font.MixedCase // texts as they stand
    Material.foreground: AppTheme.colors.primary
    Accessible.name: text
    Accessible.onPressAction: clicked()
    // Return on the focused button presses it (the dialog's own Return presses the main button).
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: YdHud.pressButton(dialogId, buttonIndex)
}
