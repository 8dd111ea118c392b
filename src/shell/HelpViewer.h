#pragma once

#include <QUrl>

#include <functional>

// Opens the help pages beside the program at a topic: help/index.html#<topic>
// in the program folder, or else the installed pages (ShippedFile), with the
// desktop's handler. A missing help file is silent.
void ShowHelpTopic(int topic);

// The help address of a topic, or an empty URL when the help file is missing.
QUrl HelpTopicUrl(int topic);

// Replaces the desktop's URL handler (tests); nullptr restores it.
void SetUrlOpener(std::function<bool(const QUrl &)> opener);
bool OpenUrl(const QUrl &url);
