// The per-user registry stand-in: values under backslashed keys in an ini
// file, found without regard to case, written in place.

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "support/printing.h"

#include "platform/ini.h"
#include "platform/registry.h"
#include "support/fixtures.h"

using platform::ReadRegistryString;
using platform::WriteRegistryString;

namespace {

// The backslashed key the tests write under; it appears verbatim as a section name in the file.
const QString kMain = "Software\\Microsoft\\Internet Explorer\\Main";

class RegistryTest : public testsupport::TempDirTest {
protected:
    // Each test points the registry at a file inside its own temporary folder.
    void SetUp() override {
        file = Path("config/marlune/registry.ini");
        platform::SetRegistryPath(file);
    }
    // Clears the path so the setting does not reach later tests; an empty path counts as not set,
    // as the path-order test shows.
    void TearDown() override { platform::SetRegistryPath(QString()); }
    // Raw bytes of the registry file, or empty when it cannot be opened, so tests can compare the
    // exact layout.
    QByteArray Contents() const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString file;
};

// found starts true so that each call has to set it. It comes back false for a missing file and,
// once the file exists, for an unknown value name or an unknown key.
TEST_F(RegistryTest, MissingFileKeyOrValueReadsEmptyAndNotFound) {
    bool found = true;
    EXPECT_EQ(ReadRegistryString(kMain, "Start Page", &found), "");
    EXPECT_FALSE(found);

    ASSERT_TRUE(WriteRegistryString(kMain, "Start Page", "http://a/"));
    EXPECT_EQ(ReadRegistryString(kMain, "Other", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadRegistryString("Software\\Other", "Start Page", &found), "");
    EXPECT_FALSE(found);
}

TEST_F(RegistryTest, WriteCreatesTheFileAndStoresKeysAndTextsVerbatim) {
    // Backslashes and commas are exactly what a settings class would mangle.
    const QString text = "http://127.0.0.1/a,b\\c?x=1;y=2";
    ASSERT_TRUE(WriteRegistryString(kMain, "Start Page", text));
    // One section per key and one 'name=text' line per value, with LF endings and nothing escaped.
    EXPECT_EQ(Contents(),
              "[Software\\Microsoft\\Internet Explorer\\Main]\n"
              "Start Page=http://127.0.0.1/a,b\\c?x=1;y=2\n");
    bool found = false;
    EXPECT_EQ(ReadRegistryString(kMain, "Start Page", &found), text);
    EXPECT_TRUE(found);
    // An empty text is a value too.
    ASSERT_TRUE(WriteRegistryString(kMain, "Empty", ""));
    EXPECT_EQ(ReadRegistryString(kMain, "Empty", &found), "");
    EXPECT_TRUE(found);
}

// The rewrite through an upper-cased key and a lower-cased name lands on the existing line and
// replaces both its spelling and its text. The other values keep their place, and a blank line
// separates the sections.
TEST_F(RegistryTest, NamesCompareWithoutCaseAndRewritesReplaceInPlace) {
    ASSERT_TRUE(WriteRegistryString(kMain, "Start Page", "http://one/"));
    ASSERT_TRUE(WriteRegistryString(kMain, "Search Page", "http://search/"));
    ASSERT_TRUE(WriteRegistryString("Software\\Other", "Start Page", "other"));
    ASSERT_TRUE(WriteRegistryString(kMain.toUpper(), "start page", "http://two/"));

    EXPECT_EQ(ReadRegistryString(kMain.toLower(), "START PAGE"), "http://two/");
    EXPECT_EQ(ReadRegistryString(kMain, "Search Page"), "http://search/");
    EXPECT_EQ(ReadRegistryString("Software\\Other", "Start Page"), "other");
    EXPECT_EQ(Contents(),
              "[Software\\Microsoft\\Internet Explorer\\Main]\n"
              "start page=http://two/\n"
              "Search Page=http://search/\n"
              "\n"
              "[Software\\Other]\n"
              "Start Page=other\n");
}

// The new value goes after the last value of its section and ahead of the blank line before the
// next section. The comment is kept, and the CRLF endings come back as LF.
TEST_F(RegistryTest, NewValueJoinsItsKeyBeforeTheNextKey) {
    testsupport::WriteFile(file,
                           "; kept\r\n[Software\\Microsoft\\Internet Explorer\\Main]\r\nSearch Page=s\r\n\r\n"
                           "[Next]\r\nA=1\r\n");
    ASSERT_TRUE(WriteRegistryString(kMain, "Start Page", "h"));
    EXPECT_EQ(Contents(),
              "; kept\n[Software\\Microsoft\\Internet Explorer\\Main]\nSearch Page=s\nStart Page=h\n\n"
              "[Next]\nA=1\n");
    EXPECT_EQ(ReadRegistryString("Next", "A"), "1");
}

// One write that must be refused; what labels the failure message.
struct Refused {
    const char* what;
    QString key, value, text;
};

// The texts below either could not be read back as written or would change the file's structure,
// for example by adding a section, a comment, or a trimmed or empty name. Each write must fail.
TEST_F(RegistryTest, RefusesWhatTheFileCannotHoldAndLeavesItAlone) {
    ASSERT_TRUE(WriteRegistryString(kMain, "Start Page", "http://kept/"));
    const QByteArray before = Contents();
    const Refused cases[] = {
        {"line break in the text", kMain, "Start Page", "http://a/\n[Evil]\nx=1"},
        {"carriage return in the text", kMain, "Start Page", "a\rb"},
        {"line break in the key", "A\nB", "Start Page", "x"},
        {"bracket in the key", "A]B", "Start Page", "x"},
        {"equals sign in the value name", kMain, "Start=Page", "x"},
        {"empty value name", kMain, "", "x"},
        {"empty key", "", "Start Page", "x"},
        {"value name read as a section", kMain, "[v", "x"},
        {"value name read as a whole section", kMain, "[v]", "x"},
        {"value name read as a comment", kMain, ";v", "x"},
        {"bracket closing the key early", "Software\\A]B\\C", "Start Page", "x"},
        {"blanks around the key", " " + kMain, "Start Page", "x"},
        {"blanks around the value name", kMain, "Start Page ", "x"},
        {"blanks around the text", kMain, "Start Page", " http://a/ "},
        {"text of blanks only", kMain, "Start Page", "\t"},
        // UTF-8 cannot hold a lone surrogate: it would be stored as "?".
        {"lone high surrogate in the text", kMain, "Start Page", "http://a/" + QString(QChar(0xD800))},
        {"lone low surrogate in the text", kMain, "Start Page", QString(QChar(0xDC00)) + "x"},
        {"surrogates in the wrong order", kMain, "Start Page", QString(QChar(0xDC00)) + QChar(0xD800)},
        {"lone surrogate in the value name", kMain, "Start" + QString(QChar(0xD83D)) + "Page", "x"},
        {"lone surrogate in the key", kMain + QChar(0xDE00), "Start Page", "x"},
    };
    for (const Refused& c : cases) {
        EXPECT_FALSE(WriteRegistryString(c.key, c.value, c.text)) << c.what;
    }
    // No refused write touched the file: the bytes still match the snapshot taken after the first
    // write.
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(ReadRegistryString(kMain, "Start Page"), "http://kept/");
}

TEST_F(RegistryTest, FileBeginningWithByteOrderMarksIsRewrittenInPlace) {
    // Runs once with one mark and once with two, writing the file afresh each time.
    for (const char* start : {"\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF"}) {
        testsupport::WriteFile(file, QByteArray(start) + "[" + kMain.toUtf8() + "]\r\nStart Page=http://old/\r\n");
        EXPECT_EQ(ReadRegistryString(kMain, "Start Page"), "http://old/");
        ASSERT_TRUE(WriteRegistryString(kMain, "Start Page", "http://new/"));
        EXPECT_EQ(ReadRegistryString(kMain, "Start Page"), "http://new/");
        // A single 'Start Page=' line shows that the value was replaced where it stood rather than
        // added a second time.
        EXPECT_EQ(Contents().count("Start Page="), 1) << Contents().toStdString();
    }
}

TEST_F(RegistryTest, WriteFailsWhenTheFileCannotBeMade) {
    // A plain file named blocker sits where the registry's folder would have to be, so the
    // registry file cannot be made under it.
    testsupport::WriteFile(Path("blocker"), "a file where a folder should be");
    platform::SetRegistryPath(Path("blocker/registry.ini"));
    EXPECT_FALSE(WriteRegistryString(kMain, "Start Page", "x"));
}

TEST_F(RegistryTest, PathComesFromTheSetterThenTheEnvironmentThenTheConfigFolder) {
    // Keeps the variable's value and whether it was set, so it can be restored at the end.
    const QByteArray saved = qgetenv("MARLUNE_REGISTRY");
    const bool had = qEnvironmentVariableIsSet("MARLUNE_REGISTRY");
    qputenv("MARLUNE_REGISTRY", Path("env.ini").toUtf8());

    // A path given through the setter wins over the environment variable.
    EXPECT_EQ(platform::RegistryPath(), file);
    platform::SetRegistryPath(QString());
    // With the setter cleared, the environment variable decides, and writes go to that file.
    EXPECT_EQ(platform::RegistryPath(), Path("env.ini"));
    ASSERT_TRUE(WriteRegistryString(kMain, "Start Page", "from env"));
    EXPECT_EQ(platform::IniFile(Path("env.ini")).ReadString(kMain, "Start Page"), "from env");

    qunsetenv("MARLUNE_REGISTRY");
    // With neither one set, the path falls back to a fixed file name in the per-user config
    // folder.
    EXPECT_TRUE(platform::RegistryPath().endsWith("/marlune/registry.ini"));
    if (had) qputenv("MARLUNE_REGISTRY", saved);
}

}  // namespace
