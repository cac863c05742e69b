#include "testwindow.h"

#include "screenpainter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <xcb/xcb.h>

TMulChoice::TMulChoice(MulBase& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("TMulChoice"));
    setWindowTitle(QStringLiteral("Tessivolta"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < ScreenModel::kFields; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPixelSize(16);
        e->setFont(f);
        e->hide();
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { host_.keyInput(lastEditKeyTime_, [&] { host_.setFieldText(i, t); }); });
        edits_[i] = e;
    }
    connect(&host_, &MulBase::changed, this, &TMulChoice::syncFromModel);
    // A painted control says itself when what it shows inside its bounds has changed.
    for (const PaintedControl* c : host_.model().paintedControls())
        connect(c, &PaintedControl::changed, this, [this, c] {
            if (c->isVisible()) update(c->bounds());
        });
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        eventClock_ = EventClock::forXServer(host_.scheduler().now());
    host_.stimulusOnsets().setFrameReporter([this] { frameOnScreen(); });
}

TMulChoice::~TMulChoice() { host_.stimulusOnsets().setFrameReporter(nullptr); }

bool TMulChoice::event(QEvent* e) {
    // An update request draws the frame into the backing store and flushes it to the window
    // system before it returns.
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::UpdateRequest) frameOnScreen();
    return handled;
}

void TMulChoice::frameOnScreen() {
    if (!unreportedFrame_) return;
    const quint64 frame = *unreportedFrame_;
    unreportedFrame_.reset();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        host_.stimulusOnsets().frameOnScreen(frame, host_.scheduler().now());
        return;
    }
    // A round trip to the X server: it answers only after it has carried out every request
    // sent before, the image of this frame among them. The image reached the server's
    // framebuffer between the end of the drawing (the flush sends it after that) and the
    // answer; the middle of that stretch is the onset. (Measured with an observer reading the
    // framebuffer, the image lands during the flush, a few tenths of a millisecond before
    // the answer comes; the middle is off by about a tenth.)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* c = x11->connection())
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const qint64 answered = host_.scheduler().now();
    host_.stimulusOnsets().frameOnScreen(frame, std::min(answered, frameDrawnUs_ + (answered - frameDrawnUs_) / 2));
}

std::optional<qint64> TMulChoice::eventTime(const QInputEvent* e) const {
    if (!eventClock_) return std::nullopt;
    // X stamps are 32 bits of milliseconds; Qt hands them on unchanged. The stamps count
    // through the operator's holds, which the scheduler's clock leaves out.
    const qint64 held = host_.scheduler().heldUs();
    return eventClock_->eventTime(quint32(e->timestamp()), host_.scheduler().now() + held) - held;
}

bool TMulChoice::eventFilter(QObject* watched, QEvent* event) {
    // An edit box's text changes on a key press, or on a paste or input method that has no
    // key of its own and so counts as happening when it is handled.
    if (event->type() == QEvent::KeyPress)
        lastEditKeyTime_ = eventTime(static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::InputMethod)
        lastEditKeyTime_.reset();
    return QWidget::eventFilter(watched, event);
}

void TMulChoice::present(bool windowed) {
    if (windowed) {
        resize(host_.model().size);
        show();
        return;
    }
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Without a window manager a full-screen window keeps its old size; set it first.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) setGeometry(s->geometry());
    showFullScreen();
}

void TMulChoice::syncFromModel() {
    const ScreenModel& m = host_.model();
    for (int i = 0; i < ScreenModel::kFields; ++i) {
        const FieldItem& f = m.fields[i];
        QLineEdit* e = edits_[i];
        if (f.editVisible) {
            e->setGeometry(f.editBounds);
            if (e->text() != f.editText) e->setText(f.editText);
        }
        e->setVisible(f.editVisible);
    }
    update(drawn_.refresh(m));
}

void TMulChoice::updateCursor() {
    const QCursor c = host_.demonstrationMode() ? QCursor(Qt::ArrowCursor) : QCursor(Qt::BlankCursor);
    setCursor(c);
    for (QLineEdit* e : edits_) e->setCursor(c);
}

void TMulChoice::paintEvent(QPaintEvent* e) {
    // A change the model made without saying so is drawn where this frame reaches, and
    // elsewhere in the next one.
    if (const QRegion unsaid = drawn_.refresh(host_.model()); !unsaid.isEmpty()) update(unsaid - e->region());
    {
        QPainter p(this);
        drawn_.paint(p, host_.model(), e->region());
    }
    if (drawn_.hasWorkAhead() && !preparing_) {
        preparing_ = true;
        QTimer::singleShot(0, this, &TMulChoice::prepareAhead);
    }
    frameDrawnUs_ = host_.scheduler().now();
    const bool reportDue = unreportedFrame_.has_value();
    unreportedFrame_ = host_.stimulusOnsets().frameBegun();
    // A frame drawn for an exposure is flushed outside an update request; it is reported
    // once the event loop is back.
    if (!reportDue) QMetaObject::invokeMethod(this, &TMulChoice::frameOnScreen, Qt::QueuedConnection);
}

void TMulChoice::prepareAhead() {
    // One image at a time, so that a stimulus due meanwhile waits for one at most.
    preparing_ = drawn_.prepareNext();
    if (preparing_) QTimer::singleShot(0, this, &TMulChoice::prepareAhead);
}

void TMulChoice::resizeEvent(QResizeEvent*) {
    host_.resize(size());
    host_.setWindowOrigin(mapToGlobal(QPoint(0, 0)));
}

void TMulChoice::moveEvent(QMoveEvent*) { host_.setWindowOrigin(mapToGlobal(QPoint(0, 0))); }

void TMulChoice::showEvent(QShowEvent*) {
    if (shownOnce_) return;
    shownOnce_ = true;
    updateCursor();
    host_.resize(size());
    host_.windowShown();
}

void TMulChoice::closeEvent(QCloseEvent* e) {
    host_.RestartBattery();
    e->accept();
}

void TMulChoice::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) host_.pointerDown(e->position().toPoint(), eventTime(e));
}

void TMulChoice::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        host_.pointerUp(e->position().toPoint(), eventTime(e));
        // No control keeps the focus, so no focus frame is ever drawn.
        if (QWidget* f = focusWidget(); f && f != this && !qobject_cast<QLineEdit*>(f)) setFocus();
    }
}

void TMulChoice::mouseMoveEvent(QMouseEvent* e) { host_.pointerMove(e->position().toPoint(), eventTime(e)); }

void TMulChoice::keyPressEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat()) pressedWith_[e->key()] = e->modifiers();
    QWidget::keyPressEvent(e);
}

void TMulChoice::keyReleaseEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    const Qt::KeyboardModifiers modifiers = e->modifiers() | pressedWith_.take(e->key());
    if (onKeyReleased) host_.keyInput(eventTime(e), [&] { onKeyReleased(e->key(), modifiers); });
}
