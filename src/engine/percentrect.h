#pragma once
// Rectangles the battery gives in whole percent of the test window.

#include <QObject>

// A plain (Left, Top, Right, Bottom) rectangle in percent, as passed to the host.
struct PercentRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const PercentRect&, const PercentRect&) = default;
};

// The same four edges in window pixels (the video rectangle of PlayFile).
using PixelRect = PercentRect;

// The published form of a percent rectangle: stored as Top, Left, Width, Height and applied in
// that order, so a stored rectangle is reproduced exactly. Writing Top or Left moves the
// rectangle and keeps its size; Width and Height set the right and bottom edges.
class TPersRect : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
public:
    explicit TPersRect(QObject* owner = nullptr) : QObject(owner) {}
    TPersRect(int left, int top, int right, int bottom, QObject* owner = nullptr)
        : QObject(owner), rect_{left, top, right, bottom} {}

    int top() const { return rect_.Top; }
    int left() const { return rect_.Left; }
    int width() const { return rect_.Right - rect_.Left; }
    int height() const { return rect_.Bottom - rect_.Top; }
    void setTop(int v) {
        rect_.Bottom += v - rect_.Top;
        rect_.Top = v;
    }
    void setLeft(int v) {
        rect_.Right += v - rect_.Left;
        rect_.Left = v;
    }
    void setWidth(int v) { rect_.Right = rect_.Left + v; }
    void setHeight(int v) { rect_.Bottom = rect_.Top + v; }

    const PercentRect& rect() const { return rect_; }
    void setRect(const PercentRect& r) { rect_ = r; }

private:
    PercentRect rect_;
};
