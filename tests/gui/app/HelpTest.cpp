/*
 * Checks the Help menu entries that hand an address to the desktop opener, along with the About
 * box's name, version and licences. SetUp puts a shell script named xdg-open first on PATH, and it
 * appends its arguments as one line to opened.txt under the client's root. OpenFrom notes the line
 * count, triggers an action, waits for a new line and returns it. Values written under the help
 * settings key before start-up replace built-in addresses, while a blank value leaves the built-in
 * one.
 */
#include "AppFixture.h"

#include "core/platform/CRegistry.h"
#include "gui/app/CHelpCommands.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUrl>

#include <fstream>

namespace cofferly::guitest {
namespace {

// Puts a fake xdg-open first on PATH that appends each address it is given to a file.
class HelpTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const std::filesystem::path bin = m_client->Root() / "bin";
        m_opened = m_client->Root() / "opened.txt";
        std::filesystem::create_directories(bin);
        {
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\necho \"$@\" >> '" << m_opened.string() << "'\n";
        }
        // owner_all adds the execute bit so the script can be run as a program.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // An unset PATH gives an empty string here, and PATH then becomes just the bin folder
        // followed by a colon.
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override {
        // PATH is restored before the base teardown removes the root that holds the fake opener.
        setenv("PATH", m_oldPath.c_str(), 1);
        AppFixture::TearDown();
    }

    // Re-reads the whole file each call; before the first open the file does not exist and the
    // result is empty.
    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        std::ifstream in(m_opened);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Triggers the Help menu entry and returns what it handed to the opener ("" when nothing).
    std::string OpenFrom(const char* actionName) {
        auto* action = Frame()->findChild<QAction*>(actionName);
        if (action == nullptr)
            return "missing action " + std::string(actionName);
        // The old count is also the index of the first new line, so after two opens a third
        // returns Opened()[2].
        const std::size_t before = Opened().size();
        action->trigger();
        // The opener runs as a separate process, so the event loop is polled until its line
        // appears; after WaitFor's default 30 seconds, an empty string is returned.
        if (!WaitFor([&] { return Opened().size() > before; }))
            return {};
        return Opened()[before];
    }

    std::filesystem::path m_opened;
    std::string m_oldPath;
};

TEST_F(HelpTest, EntriesOpenTheirAddressesTheGuideAndTheSettingsOverride) {
    {
        // The key object lives only in this block, and its values are written before start-up so
        // the app finds them when it reads its settings.
        CRegistry key(CHelpCommands::HelpKeyPath());
        ASSERT_TRUE(key.Create());
        ASSERT_TRUE(key.WriteString(CHelpCommands::kSupportValue, "https://help.example.org/desk"));
        // A blank address would open nothing; the built-in one stays.
        ASSERT_TRUE(key.WriteString(CHelpCommands::kFaqValue, ""));
    }
    ASSERT_TRUE(StartSignedIn());

    // FAQ keeps the built-in address because its override is blank, while Support takes the
    // written one.
    EXPECT_EQ(OpenFrom("faqAction"), "https://www.cofferly.example/teams/faq");
    EXPECT_EQ(OpenFrom("supportAction"), "https://help.example.org/desk");
    EXPECT_EQ(OpenFrom("downloadsAction"), "https://www.cofferly.example/teams/downloads");
    // No updater exists here: the check only shows the downloads page, with no question asked.
    EXPECT_EQ(OpenFrom("checkUpdatesAction"), "https://www.cofferly.example/teams/downloads");
    // None of the four entries above may have shown a message or asked a question.
    EXPECT_TRUE(m_client->Prompt().All().empty());

    // The guide must arrive as a local file URL, and the file it names must contain the sign-in
    // heading.
    const QUrl guide(QString::fromStdString(OpenFrom("userGuideAction")));
    ASSERT_TRUE(guide.isLocalFile()) << guide.toString().toStdString();
    std::ifstream in(guide.toLocalFile().toStdString());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<h2>Signing in</h2>"), std::string::npos);

    // Separators are skipped, and the remaining labels are compared exactly and in order,
    // mnemonics included.
    QStringList entries;
    for (QAction* action : Frame()->findChild<QMenu*>("helpMenu")->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Cofferly &User Guide", "&Frequently Asked Questions",
                                    "Technical &Support", "&Downloads", "R&eset Password...",
                                    "Check f&or Updates... ", "&About Cofferly..."}));
}

TEST_F(HelpTest, AboutShowsNameVersionAndLicences) {
    ASSERT_TRUE(StartSignedIn());
    QString name;
    QString version;
    QString licences;
    CUiScript script;
    // Started before the About action is triggered because the dialog's modal loop blocks the
    // trigger call, and the step reads the labels from inside that loop before pressing OK.
    script.Then([] { return ModalNamed("aboutDialog") != nullptr; },
                [&] {
                    QWidget* dialog = ModalNamed("aboutDialog");
                    name = Child<QLabel>(dialog, "aboutNameLabel")->text();
                    version = Child<QLabel>(dialog, "aboutVersionLabel")->text();
                    licences = Child<QPlainTextEdit>(dialog, "aboutLicencesText")->toPlainText();
                    QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
                },
                "about box");
    script.Start();
    Frame()->findChild<QAction*>("aboutAction")->trigger();
    // Finish returns false only when the script stalled past its limit and had every open dialog
    // rejected.
    ASSERT_TRUE(script.Finish());
    EXPECT_EQ(name, "Cofferly: Teams Edition");
    // The version label must be "Version" followed by three dot-separated numbers, such as
    // "Version 2.14.0", and on a mismatch the label text is printed.
    EXPECT_TRUE(QRegularExpression("^Version \\d+\\.\\d+\\.\\d+$").match(version).hasMatch())
        << version.toStdString();
    // Each name only has to appear somewhere in the licences text, and a failure reports which
    // name is missing.
    for (const char* shipped : {"Qt 6", "Lesser General Public License, version 3", "Tango",
                                "public domain", "Boost", "zlib", "minizip", "libcurl", "OpenSSL",
                                "SQLite", "simdjson", "libsodium", "cpp-httplib"})
        EXPECT_TRUE(licences.contains(shipped)) << shipped;
}

} // namespace
} // namespace cofferly::guitest
