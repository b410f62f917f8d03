import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

TestCase {
    name: "Lang"
    when: windowShown

    Label {
        id: label
        property string suffix: ""
        text: qsTrId("baochun") + suffix
    }
    Label {
        id: joined
        text: qsTrId("msgNiguanzhude") + "ACME" + qsTrId("msgYu")
    }

    function cleanup() {
        Lang.setLanguage("zh")
    }

    function test_switchReRendersBoundLabels() {
        Lang.setLanguage("zh")
        compare(label.text, "保存")
        Lang.setLanguage("en")
        compare(Lang.code, "en")
        compare(label.text, "Save")
        compare(joined.text, "Your watch ACME at ")
        label.suffix = "!"
        compare(label.text, "Save!")
        Lang.setLanguage("zh")
        compare(label.text, "保存!")
    }

    function test_unknownKeyShowsTheKey() {
        const key = "noSuchKeyAnywhere"
        compare(qsTrId(key), key)
    }
}
