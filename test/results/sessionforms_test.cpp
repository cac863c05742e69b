// The rules of the session forms: what the initial form accepts, the default package name,
// the debriefing form's checks and height, and "debrief.txt" line by line.

#include "results/sessionforms.h"

#include <gtest/gtest.h>

using namespace sessionforms;

TEST(InitialForm, AcceptsASubjectAndSessionOneOrTwo) {
    struct Case {
        const char* subject;
        const char* session;
        const char* message;
    };
    // Session is checked first: with both fields empty, the session message wins. Only "1" and "2"
    // pass, a subject may contain a space, and an accepted pair gives an empty message.
    for (const Case& c : {Case{"S7", "2", ""}, Case{"AB 12", "1", ""}, Case{"S7", "", "Session has not been selected."},
                          Case{"S7", "3", "Session has not been selected."}, Case{"", "1", "Subject ID is empty."},
                          Case{"", "", "Session has not been selected."}}) {
        EXPECT_EQ(checkInitial(c.subject, c.session), QString(c.message)) << c.subject << " / " << c.session;
    }
    EXPECT_EQ(sessionNumbers().indexOf("2"), 1);  // session 2 is control mode 1
}

TEST(InitialForm, DefaultPackageIsTheMarkerInThePackageFolder) {
    // One slash joins folder and marker whether or not the folder ends in one. The marker keeps
    // its space and gains ".pmb".
    EXPECT_EQ(defaultPackagePath("/data/packages", "S7-2"), "/data/packages/S7-2.pmb");
    EXPECT_EQ(defaultPackagePath("/media/usb/", "AB 12-1"), "/media/usb/AB 12-1.pmb");
}

TEST(FinalForm, HeightGrowsWithTheRestartedTests) {
    // The height does not grow by one fixed step per test: going from 0 to 1 adds 42, yet twelve
    // tests add 306 in all.
    EXPECT_EQ(finalFormHeight(0), 138);
    EXPECT_EQ(finalFormHeight(1), 180);
    EXPECT_EQ(finalFormHeight(12), 444);
}

TEST(FinalForm, EveryRestartNeedsAReasonThenTheOperatorsId) {
    Debriefing d;
    d.operatorId = "OP1";
    // Reasons are checked in list order, before the operator ID. The focus name carries the index
    // of the first restart lacking a reason, here 1 for "Maze".
    d.restarts = {{"Digit Span", "Restroom"}, {"Maze", ""}, {"Tapping", ""}};
    auto p = checkFinal(d);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message, "Please select a reason for restarting the test \"Maze\"."); // the first without one, by name
    EXPECT_EQ(p->focus, "reason1");
    // Text outside the accepted reasons still fails, so a non-empty reason alone is not enough.
    d.restarts[1].reason = d.restarts[2].reason = "Not a reason";
    ASSERT_TRUE(checkFinal(d));
    d.restarts[1].reason = "Other";
    d.restarts[2].reason = "Subject Issue";
    d.operatorId.clear();
    p = checkFinal(d);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message, "Please enter your ID.");
    EXPECT_EQ(p->focus, "edID");
    d.operatorId = "OP1";
    EXPECT_FALSE(checkFinal(d));
}

TEST(DebriefText, NoRestartedTests) {
    // Aggregate order is saved path, comments, operator ID, restarts. The path and comments are
    // quoted in the output; the ID is not.
    Debriefing d{"/data/packages/S7-2.pmb", "went well", "OP1", {}};
    EXPECT_EQ(debriefText(d), "SavedAs\t\"/data/packages/S7-2.pmb\"\n"
                              "Comments\t\"went well\"\n"
                              "OperatorID\tOP1\n"
                              "TestsRestarted\t0\n");
}

TEST(DebriefText, TwoRestartedTestsWithTheirReasons) {
    // Each restart adds a line numbered from 0, with its name and reason quoted and separated by a
    // tab.
    Debriefing d{"p.pmb", "", "OP 2", {{"Digit Span", "Restroom"}, {"Finger Tapping", "Other"}}};
    EXPECT_EQ(debriefText(d), "SavedAs\t\"p.pmb\"\n"
                              "Comments\t\"\"\n"
                              "OperatorID\tOP 2\n"
                              "TestsRestarted\t2\n"
                              "0\t\"Digit Span\"\t\"Restroom\"\n"
                              "1\t\"Finger Tapping\"\t\"Other\"\n");
}
