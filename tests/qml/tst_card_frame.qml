import QtQuick
import QtTest
import Pelomar

// A card frame draws as the rounded Rectangle it stands in for: the same colours along its straight edges
// and in its middle, the same transparent outside, and its blended corners close to the Rectangle's.
TestCase {
    id: tc
    name: "CardFrame"
    when: windowShown
    visible: true
    width: 800
    height: 300

    Component {
        id: pair
        Row {
            id: row
            property alias frame: frame
            property alias rect: rect
            Rectangle {
                id: frameBack
                width: frame.width + 8
                height: frame.height + 8
                color: "#F5F5F5"
                CardFrame { id: frame; x: 4; y: 4 }
            }
            Rectangle {
                width: frameBack.width
                height: frameBack.height
                color: frameBack.color
                Rectangle { id: rect; x: 4; y: 4; antialiasing: true }
            }
        }
    }

    function test_drawsAsTheRectangle_data() {
        return [
            { tag: "card", w: 300, h: 80, radius: 8, border: 1, color: "#221C1C", borderColor: "#4F4444" },
            { tag: "selected", w: 300, h: 80, radius: 8, border: 1, color: "#FFFBFF", borderColor: "#E53935" },
            { tag: "no border", w: 120, h: 60, radius: 10, border: 0, color: "#1E88E5", borderColor: "#000000" },
            { tag: "wide border", w: 120, h: 60, radius: 12, border: 4, color: "#FFFFFF", borderColor: "#3949AB" },
            { tag: "square", w: 50, h: 40, radius: 0, border: 2, color: "#FFB300", borderColor: "#5D4037" },
            { tag: "radius over half the height", w: 100, h: 20, radius: 30, border: 1, color: "#C8E6C9",
              borderColor: "#1B5E20" },
            { tag: "translucent fill", w: 100, h: 50, radius: 8, border: 1, color: "#801E88E5", borderColor: "#E53935" },
            { tag: "outline only (a tag chip)", w: 40, h: 16, radius: 8, border: 1, color: "transparent",
              borderColor: "#4F4444" },
        ]
    }

    function test_drawsAsTheRectangle(data) {
        const p = createTemporaryObject(pair, tc)
        for (const item of [p.frame, p.rect]) {
            item.width = data.w
            item.height = data.h
            item.radius = data.radius
            item.color = data.color
        }
        p.frame.borderWidth = data.border
        p.frame.borderColor = data.borderColor
        p.rect.border.width = data.border
        p.rect.border.color = data.borderColor
        waitForRendering(p)
        const image = grabImage(p)
        const half = data.w + 8
        // The corners' squares (the radius and a pixel of fringe) are antialiased by a different drawing:
        // a curve's pixel may differ by a quarter of the step from one colour to the next; everywhere else
        // the two are drawn alike.
        const corner = Math.min(Math.max(data.radius, 0), data.h / 2) + 2
        let worstEdge = 0
        let worstCorner = 0
        for (let y = 0; y < data.h + 8; ++y) {
            for (let x = 0; x < half; ++x) {
                const a = image.pixel(x, y)
                const b = image.pixel(x + half, y)
                const d = Math.max(Math.abs(a.r - b.r), Math.abs(a.g - b.g), Math.abs(a.b - b.b)) * 255
                const fx = Math.min(x - 4, data.w + 3 - x)
                const fy = Math.min(y - 4, data.h + 3 - y)
                if (fx < corner && fy < corner)
                    worstCorner = Math.max(worstCorner, d)
                else
                    worstEdge = Math.max(worstEdge, d)
            }
        }
        verify(worstEdge <= 1, "straight edges and middle differ by " + worstEdge)
        verify(worstCorner <= 64, "corners differ by " + worstCorner)
    }

    // A colour or size given later redraws it.
    function test_followsChanges() {
        const p = createTemporaryObject(pair, tc)
        p.frame.width = 60
        p.frame.height = 30
        p.frame.radius = 6
        p.frame.borderWidth = 1
        p.frame.color = "#FFFFFF"
        p.frame.borderColor = "#000000"
        waitForRendering(p)
        p.frame.color = "#E53935"
        p.frame.width = 100
        waitForRendering(p)
        const image = grabImage(p)
        compare(image.pixel(4 + 90, 4 + 15), Qt.color("#E53935"))
        compare(image.pixel(4 + 99, 4 + 15), Qt.color("#000000"))
    }
}
