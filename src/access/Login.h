#pragma once

#include <QString>

// The user check and the login guards. The outcome of every check is
// CurrentUser (data/CurrentUser.h).

// Caption of message boxes that carry no title of their own.
QString AccessMessageTitle();

// Checks the user name and password against the users table. Sets
// CurrentUser.LoggedIn and, on success, UserKey, Status and PersonKey. The name
// matches without regard to case; the passwords match after trimming both
// ends, case-sensitive. A database without users gets "admin" without a
// password first. A stored plain-text password that matches is replaced by its
// hash where the database can be written (silently left for a later login
// where it cannot). Fails without a query in remote mode or without a database. Errors are
// shown in a message box; LoggedIn keeps the value it had reached.
void TryLogin(const QString &userName, const QString &password);

// Shows the login dialog modally; returns its LoginSucceeded.
bool ShowLoginDialog();

// The guard of the commands that need a user: shows the login dialog when
// nobody is logged in. True when a user is logged in afterwards.
bool RequireLogin();

// TryLogin with an empty password; true when the user is logged in after it.
bool SilentLogin(const QString &userName);

// The silent login at start-up: the stored user name with an empty password,
// then the login dialog when that fails. False when the dialog was cancelled;
// the program then ends.
bool StartupLogin();

// Installs ShowLoginDialog as the data layer's login function, which the data
// operations call when nobody is logged in or a query failed.
void InstallLoginFunction();
