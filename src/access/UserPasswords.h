#pragma once

#include <QString>

#include <functional>

// What "Set password" was asked to do, as typed into the dialog.
struct PasswordChange
{
    QString userName;
    QString oldPassword;
    QString password;
    QString confirmation;
};

enum class PasswordChangeResult {
    Saved,
    EmptyUserName,       // the name is blank
    NotAdministrator,    // a new user, but the logged-in user is no administrator
    WrongOldPassword,    // the user has a password and the old one does not match it
    ConfirmationDiffers, // password and confirmation differ after trimming
    NoPasswordDeclined,  // both empty, and the user did not accept having no password
};

// Sets the password of a user, or creates the user (in lower case) when the
// name is new. Changing an existing password needs that password; creating a
// user needs a logged-in administrator (Status 0). acceptNoPassword is asked
// when the new password is empty. The password is stored as its hash. Throws
// DataError when the users table cannot be read or written.
PasswordChangeResult ChangeUserPassword(const PasswordChange &change,
                                        const std::function<bool()> &acceptNoPassword);
