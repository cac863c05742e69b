#pragma once
// PaintedControl is what every painted control of the test window shares: its bounds in
// window pixels, whether it is visible and enabled, and the changed() signal it raises when it
// needs redrawing. The window draws a control by translating a painter to the control's
// top-left corner and calling paint(); touches reach it through hitTest() and the control's
// own mouse methods, in coordinates local to the control.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

class QPainter;

class PaintedControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
public:
    explicit PaintedControl(QObject* owner = nullptr) : QObject(owner) {}

    QRect bounds() const { return bounds_; }
    void setBounds(const QRect& bounds);
    int left() const { return bounds_.left(); }
    int top() const { return bounds_.top(); }
    int width() const { return bounds_.width(); }
    int height() const { return bounds_.height(); }
    void setLeft(int v) { setBounds(QRect(v, top(), width(), height())); }
    void setTop(int v) { setBounds(QRect(left(), v, width(), height())); }
    void setWidth(int v) { setBounds(QRect(left(), top(), qMax(0, v), height())); }
    void setHeight(int v) { setBounds(QRect(left(), top(), width(), qMax(0, v))); }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // True when a touch at this window point lands on the control.
    bool hitTest(QPoint windowPoint) const;
    QPoint toLocal(QPoint windowPoint) const { return windowPoint - bounds_.topLeft(); }

    // Draws the control with its top-left corner at the painter's origin.
    virtual void paint(QPainter& painter) const = 0;
    // The same, with its text sized for a window `textScale` times the battery's own size (the
    // window's text grows with the window, as the controls do).
    void paintScaled(QPainter& painter, double textScale) const {
        textScale_ = textScale;
        paint(painter);
        textScale_ = 1.0;
    }

Q_SIGNALS:
    // The control's pixels are out of date; the window redraws it. Controls that redraw a part
    // of themselves in place (the clock's dial, a maze or matrix cell) also say which part
    // through a signal of their own, for a window that redraws only that part.
    void changed();

protected:
    void invalidate() { Q_EMIT changed(); }
    // How much larger than the battery's own size text is drawn now.
    double textScale() const { return textScale_; }
    int scaledTextPixels(int pixels) const { return qMax(1, int(pixels * textScale_ + 0.5)); }

private:
    QRect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    mutable double textScale_ = 1.0;
};
