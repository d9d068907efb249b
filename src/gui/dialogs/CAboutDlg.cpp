/*
 * Builds the about box in its constructor: a bold name label enlarged by 40 percent, a selectable
 * version label, and a read-only text box that lists third-party components and their licences,
 * closed by one OK button. The version and licence texts come from two static functions, so they
 * can be read without creating the dialog.
 */
#include "gui/dialogs/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowTitle("About Cofferly");

    auto* name = new QLabel("Cofferly: Teams Edition", this);
    name->setObjectName("aboutNameLabel");
    QFont bigger = name->font();
    // The point size is scaled by 1.4, so a 10-point default font becomes 14 points.
    bigger.setPointSizeF(bigger.pointSizeF() * 1.4);
    bigger.setBold(true);
    name->setFont(bigger);

    auto* version = new QLabel(VersionText(), this);
    version->setObjectName("aboutVersionLabel");
    // Selectable with the mouse, so the version text can be copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* heading = new QLabel("This program uses the following software:", this);
    auto* licences = new QPlainTextEdit(LicenceText(), this);
    licences->setObjectName("aboutLicencesText");
    licences->setReadOnly(true);
    // A 520 x 240 minimum keeps several licence paragraphs readable without resizing the window.
    licences->setMinimumSize(520, 240);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(heading);
    // Stretch factor 1 gives any extra height to the licence text rather than to the labels or the
    // button row.
    layout->addWidget(licences, 1);
    layout->addWidget(buttons);
}

QString CAboutDlg::VersionText() {
    // COFFERLY_VERSION must expand to a string literal at build time, because it is joined to the
    // prefix by literal concatenation.
    return QStringLiteral("Version " COFFERLY_VERSION);
}

QString CAboutDlg::LicenceText() {
    // Entries are separated by blank lines, and the read-only plain-text box shows them exactly as
    // written.
    return QStringLiteral(
        "Qt 6 (The Qt Company): GNU Lesser General Public License, version 3. The Qt libraries "
        "are linked dynamically and may be replaced with a compatible build.\n\n"
        "Tango icon theme (Tango Desktop Project): public domain.\n\n"
        "Boost C++ Libraries: Boost Software License, version 1.0.\n\n"
        "zlib (Jean-loup Gailly and Mark Adler) and minizip (Gilles Vollant): zlib License.\n\n"
        "libcurl (Daniel Stenberg and contributors): curl License (MIT/X style).\n\n"
        "OpenSSL (The OpenSSL Project): Apache License, version 2.0.\n\n"
        "SQLite: public domain.\n\n"
        "simdjson: Apache License, version 2.0.\n\n"
        "libsodium (Frank Denis): ISC License.\n\n"
        "cpp-httplib (Yuji Hirose), used by the vault server: MIT License.\n");
}

} // namespace cofferly
