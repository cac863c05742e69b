// Reading an input script: what a run would only find out later (a key with no such name, a
// quoted value left open) is refused with its line while the script is read.

#include "host/inputscript.h"

#include <gtest/gtest.h>

namespace {

TEST(InputScript, KeyNamesAndQuotesAreCheckedWhileTheScriptIsRead) {
    struct Case {
        const char* script;
        const char* error;  // empty: the script is read
    };
    const std::vector<Case> cases{
        {"100 key F3\n200 key Ctrl+F1\n300 key Escape\n", ""},
        {"dialog TIniForm ok edSubject=\"AB 12\"\n", ""},
        {"100 key F3\n# next\n200 key Fx3\n", "line 3: there is no key \"Fx3\""},
        {"100 key Ctrl+Banana\n", "line 1: there is no key \"Ctrl+Banana\""},
        {"100 key F3,F4\n", "line 1: there is no key \"F3,F4\""},
        {"\ndialog TIniForm ok edSubject=\"AB 12\n", "line 2: a quote (\") is opened and not closed"},
        {"dialog TIniForm \"ok\n", "line 1: a quote (\") is opened and not closed"},
    };
    for (const Case& c : cases) {
        InputScript script;
        QString error;
        const bool read = script.parse(QString::fromUtf8(c.script), error);
        EXPECT_EQ(read, *c.error == '\0') << c.script << ": " << error.toStdString();
        if (*c.error) {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.script << ": " << error.toStdString();
        }
    }
    InputScript script;
    QString error;
    ASSERT_TRUE(script.parse(QStringLiteral("dialog TIniForm ok edSubject=\"AB 12\" lbVersion=2\n"), error));
    ASSERT_EQ(script.answers.size(), 1u);
    EXPECT_EQ(script.answers[0].fields.value(QStringLiteral("edSubject")), QStringLiteral("AB 12"));
}

}  // namespace
