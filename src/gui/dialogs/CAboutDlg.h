#pragma once

#include <QDialog>

namespace cofferly {

// The about box: the product's name and version, and the licences of what the client ships with.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString VersionText();
    static QString LicenceText();
};

} // namespace cofferly
