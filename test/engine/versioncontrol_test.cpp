// The version step runs the parallel form chosen by the session's version number in its own
// place, falls back to the first form, and returns at once when it has none.

#include "engine/infoscreens.h"
#include "engine/versioncontrol.h"
#include "support/hostfixture.h"

namespace {

// A form that notes how it was entered and finishes at once.
class Form : public TQFrame {
public:
    using TQFrame::TQFrame;
    void Run(QBase* host, bool skipIntro) override {
        ++runs;
        enteredWithSkip = skipIntro;
        TQFrame::Run(host, skipIntro);
    }
    void DoRun() override {
        TQFrame::DoRun();
        Finish();
    }
    int runs = 0;
    bool enteredWithSkip = false;
};

using VersionTest = HostTest;

TEST_F(VersionTest, ChoosesTheFormOfTheSessionOrFallsBackToVersionA) {
    struct Case {
        int mode;
        std::vector<int> set;  // which of VersionA..J exist
        int expected;          // index of the form that runs, -1 for none
    };
    const std::vector<Case> cases{
        {0, {0, 1}, 0}, {1, {0, 1}, 1}, {1, {0}, 0}, {3, {0, 3}, 3},
        {9, {0, 9}, 9}, {12, {0, 1}, 0}, {-1, {0}, 0}, {2, {}, -1},
    };
    form();
    for (const Case& c : cases) {
        auto* vc = add<TQTestVersionControl>(QStringLiteral("VDSversion"));
        std::vector<Form*> forms(TQTestVersionControl::kVersions, nullptr);
        for (int i : c.set) {
            forms[size_t(i)] = add<Form>(QStringLiteral("VDStest%1").arg(i + 1));
            vc->setVersion(i, forms[size_t(i)]);
        }
        host().setControlMode(c.mode);
        int returned = 0;
        // Launched by a sequencer: the form's end returns to it, and so does an empty step.
        host().GoToFrame(vc, Handler(vc, [&](QObject*) { ++returned; }));
        vc->Run(&host(), true);
        for (int i = 0; i < TQTestVersionControl::kVersions; ++i)
            if (forms[size_t(i)]) EXPECT_EQ(forms[size_t(i)]->runs, i == c.expected ? 1 : 0) << "mode " << c.mode << " form " << i;
        if (c.expected >= 0) EXPECT_TRUE(forms[size_t(c.expected)]->enteredWithSkip);
        EXPECT_EQ(returned, 1) << "mode " << c.mode;
        EXPECT_EQ(host().returnStackDepth(), 0);
    }
}

TEST_F(VersionTest, VersionsAreStoredByLetter) {
    loadBattery(QStringLiteral(R"(
edition: TestBattery
components:
  - name: TEtest1
    class: TQInfo
  - name: TEtest4
    class: TQInfo
  - name: TEversion
    class: TQTestVersionControl
    VersionA: TEtest1
    VersionD: TEtest4
)"));
    auto* vc = qobject_cast<TQTestVersionControl*>(form().component(QStringLiteral("TEversion")));
    ASSERT_TRUE(vc);
    EXPECT_EQ(vc->version(0), form().component(QStringLiteral("TEtest1")));
    EXPECT_EQ(vc->version(3), form().component(QStringLiteral("TEtest4")));
    EXPECT_EQ(vc->version(1), nullptr);
    host().setControlMode(3);
    takeLog();
    start(vc);
    EXPECT_EQ(takeLog().first(), QStringLiteral("Go to frame: \"TEtest4\"."));
}

}  // namespace
