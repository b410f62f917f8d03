import QtQuick
import QtTest
import Pelomar

TestCase {
    name: "Navigator"

    function test_unknownRouteIsRefused() {
        compare(AppNavigator.toNamed("/nosuchroute"), false)
    }
}
