#pragma once
// TMulChoice, the full-screen test window: draws the host's screen model and turns presses,
// moves, releases and keys back into model input. Text entry uses real edit boxes.

#include "eventclock.h"
#include "screenpainter.h"
#include "host/mulbase.h"

#include <QHash>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QInputEvent;
class QLineEdit;

class TMulChoice : public QWidget {
    Q_OBJECT
public:
    explicit TMulChoice(MulBase& host, QWidget* parent = nullptr);
    ~TMulChoice() override;

    // Shows borderless and full screen, or as a normal window for development.
    void present(bool windowed);
    MulBase& host() { return host_; }

    // Keys are handled on release; the operator-key handling is plugged in here. The
    // modifiers are those held when the key went down or when it came up: a keyboard switch
    // or remote keyboard that sends a chord quickly lets Ctrl go before the key itself.
    // Auto-repeated releases are not passed on.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> onKeyReleased;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // When `e` happened on the scheduler's clock, where the window system stamps its events
    // on a clock we can place (X); otherwise none, and the event counts as happening now.
    std::optional<qint64> eventTime(const QInputEvent* e) const;
    void syncFromModel();
    // The frame drawn last has been handed to the window system: once the display has taken
    // it, its onset is reported to the host.
    void frameOnScreen();
    void updateCursor();
    // Prepares, while the window waits, images of what it may soon draw.
    void prepareAhead();

    MulBase& host_;
    // What the window has drawn, so that a change redraws only the pixels it touches.
    DrawnScreen drawn_;
    bool preparing_ = false;
    std::array<QLineEdit*, ScreenModel::kFields> edits_{};
    bool shownOnce_ = false;
    std::optional<EventClock> eventClock_;
    // The time of the last key pressed in an edit box: the moment its text changed.
    std::optional<qint64> lastEditKeyTime_;
    // The modifiers each key still down was pressed with.
    QHash<int, Qt::KeyboardModifiers> pressedWith_;
    // The frame drawn and not yet reported on the screen.
    std::optional<quint64> unreportedFrame_;
    // When the drawing of that frame ended (the scheduler's clock).
    qint64 frameDrawnUs_ = 0;
};
