#pragma once

#include <QDialog>
#include <QStringList>

// The About box: product title, version, description, the maker's link and
// the system information program.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // The version shown: major.minor.revision of the build.
    static QString VersionText();

    // Programs tried in order for "System Info...".
    static QStringList SystemInfoPrograms();

private:
    void startSystemInfo();
};
