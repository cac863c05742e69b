// The operator menu: which entries it offers with and without a session, where their buttons
// sit, what choosing one does, and which entries count as restarted in a session.

#include "engine/admin.h"
#include "engine/infoscreens.h"
#include "support/hostfixture.h"

#include <QFile>

namespace {

class AdminTest : public HostTest {
protected:
    // A menu with entries 0..17 pointing at title screens; entry 13 has no caption.
    TQAdmin* buildMenu(int tag = 1) {
        form(tag);
        admin = add<TQAdmin>(QStringLiteral("Administration"));
        for (int i = 0; i < TQAdmin::kEntries; ++i) {
            titles[i] = add<TQInfo>(QStringLiteral("Title%1").arg(i));
            admin->setFrameAt(i, titles[i]);
            if (i != 13) admin->setNameAt(i, QStringLiteral("Entry %1").arg(i));
        }
        return admin;
    }
    QList<int> visibleButtons() {
        QList<int> out;
        for (int i = 0; i < ScreenModel::kButtons; ++i)
            if (screen().buttons[i].visible) out << i;
        return out;
    }

    TQAdmin* admin = nullptr;
    TQInfo* titles[TQAdmin::kEntries] = {};
};

TEST_F(AdminTest, WithoutASessionOnlyTheStartIsOffered) {
    buildMenu();
    start(admin);
    EXPECT_EQ(visibleButtons(), QList<int>{0});
    EXPECT_EQ(screen().buttons[0].caption, QStringLiteral("Entry 0"));

    admin->JumpTo(&host(), 5);
    EXPECT_EQ(host().currentFrame(), admin) << "entry 5 needs an open session";
    EXPECT_FALSE(admin->EntryAvailable(&host(), 5));
    EXPECT_TRUE(admin->EntryAvailable(&host(), 0));
}

TEST_F(AdminTest, WithASessionEveryCaptionedEntryIsOfferedInTwoColumns) {
    buildMenu();
    ASSERT_TRUE(host().StartSession());
    start(admin);
    QList<int> expected;
    for (int i = 0; i < TQAdmin::kEntries; ++i)
        if (i != 13) expected << i;
    EXPECT_EQ(visibleButtons(), expected);
    // 1024 x 768: entry 9 heads the right column (55, 6, 90, 14 percent), entry 8 ends the left.
    EXPECT_EQ(screen().buttons[9].bounds, QRect(563, 46, 358, 61));
    EXPECT_EQ(screen().buttons[8].bounds, QRect(102, 660, 358, 61));
    EXPECT_EQ(screen().buttons[9].fontColor, colors::Black);
    EXPECT_TRUE(screen().buttons[9].enabled);
}

TEST_F(AdminTest, ChoosingAnEntryStartsItInPlaceOfTheMenu) {
    buildMenu();
    ASSERT_TRUE(host().StartSession());
    int returned = 0;
    // A sequencer interrupted earlier is still waiting on the return stack.
    host().GoToFrame(titles[1], Handler(titles[1], [&](QObject*) { ++returned; }));
    start(admin);
    takeLog();
    touch(screen().buttons[9].bounds.center());
    QStringList log = takeLog();
    log.removeIf([](const QString& l) { return l.startsWith(QLatin1String("Touch")); });
    EXPECT_EQ(log.mid(0, 2), (QStringList{QStringLiteral("Operator's interventon."),
                                         QStringLiteral("Go to frame: \"Title9\".")}));
    EXPECT_EQ(host().currentFrame(), titles[9]);
    EXPECT_EQ(host().returnStackDepth(), 1) << "a jump leaves the return stack alone";
    EXPECT_EQ(returned, 0);

    // An entry without a caption is not shown, but can still be jumped to.
    admin->JumpTo(&host(), 13);
    EXPECT_EQ(host().currentFrame(), titles[13]);
    // Out of range or empty entries are ignored.
    admin->setFrameAt(4, nullptr);
    for (int i : {-1, 4, 18}) {
        admin->JumpTo(&host(), i);
        EXPECT_EQ(host().currentFrame(), titles[13]);
    }
    EXPECT_EQ(admin->FrameAt(18), nullptr);
    EXPECT_EQ(admin->NameAt(-1), QString());
}

TEST_F(AdminTest, RestartedEntriesAreRememberedUntilTheNextSession) {
    buildMenu(0);  // supervised: opening a session resets the steps
    dialogs().queue({QStringLiteral("TIniForm"), modal::Ok, MessageAnswer::Cancel, {{QStringLiteral("edSubject"), QStringLiteral("S7")}}});
    ASSERT_TRUE(host().StartSession());
    admin->JumpTo(&host(), 3);
    admin->JumpTo(&host(), 11);
    for (int i = 0; i < TQAdmin::kEntries; ++i) EXPECT_EQ(admin->WasRestarted(i), i == 3 || i == 11) << i;

    QFile::remove(dataPath(QStringLiteral("hot.txt")));
    dialogs().queue({QStringLiteral("TIniForm"), modal::Ok, MessageAnswer::Cancel, {{QStringLiteral("edSubject"), QStringLiteral("S8")}}});
    ASSERT_TRUE(host().StartSession());
    EXPECT_FALSE(admin->WasRestarted(3));
    EXPECT_FALSE(admin->WasRestarted(11));
}

TEST_F(AdminTest, StoredMenuEntriesLoadInPairs) {
    loadBattery(QStringLiteral(R"(
edition: TestBattery
components:
  - name: TestWelcome
    class: TQStart
  - name: TEtitle
    class: TQInfo
  - name: Administration
    class: TQAdmin
    Frame00: TestWelcome
    FrameName00: Start Administration
    Frame03: TEtitle
    FrameName03: Timing Test
)"));
    auto* menu = qobject_cast<TQAdmin*>(form().Administration());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->FrameAt(3), form().component(QStringLiteral("TEtitle")));
    EXPECT_EQ(menu->NameAt(3), QStringLiteral("Timing Test"));
    EXPECT_EQ(menu->NameAt(0), QStringLiteral("Start Administration"));
    EXPECT_EQ(menu->property("ProgressLabel2").toString(), QStringLiteral(" out of "));
}

}  // namespace
