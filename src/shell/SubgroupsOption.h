#pragma once

#include <QObject>

// View > "Include subgroups": a category or location node of the item list
// shows the records of its whole subtree. Stored as "True" or "False" under
// the key IncludeSubgroups of the section MaterialList.
class SubgroupsOption : public QObject
{
    Q_OBJECT

public:
    static SubgroupsOption &instance();

    // The stored choice; off when nothing is stored.
    bool isOn();
    // Stores the choice and tells the open lists when it changed.
    void setOn(bool on);

Q_SIGNALS:
    void changed(bool on);

private:
    SubgroupsOption() = default;

    // The settings file the cached choice was read from, and its time and
    // size then: node loads ask for it at every click, and a read of the file
    // costs more than the query of a small node.
    QString m_readFrom;
    bool m_on = false;
};
