/*
 * Applies a "Set password" request to the users table. It checks the name, then either the right
 * to create a user or the old password, then the confirmation and an empty password. Only then
 * does it write the lower-case name and the stored form of the new password. Each failed check
 * returns its own result before anything is written.
 */
#include "access/UserPasswords.h"

#include "access/PasswordHash.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

PasswordChangeResult ChangeUserPassword(const PasswordChange &change,
                                        const std::function<bool()> &acceptNoPassword)
{
    // Names are looked up and stored in lower case, so "Admin" and "admin" are the same user.
    const QString name = change.userName.trimmed().toLower();
    if (name.isEmpty())
        return PasswordChangeResult::EmptyUserName;

    RecordSet users;
    OpenQuery(users,
              QStringLiteral("select * from users where UserName='") + QuoteSql(name) + QLatin1Char('\''));
    // A failed query leaves the record set closed: eof() then throws.
    const bool isNew = users.eof();
    if (isNew) {
        if (!CurrentUser.LoggedIn || CurrentUser.Status != 0)
            return PasswordChangeResult::NotAdministrator;
    } else {
        const QString stored = TextOrEmpty(users.value(QStringLiteral("UPassword"))).toString();
        // A user whose stored value is blank may set a password without giving an old one.
        if (!stored.trimmed().isEmpty() && !PasswordHash::matches(stored, change.oldPassword))
            return PasswordChangeResult::WrongOldPassword;
    }

    if (change.confirmation.trimmed() != change.password.trimmed())
        return PasswordChangeResult::ConfirmationDiffers;
    if (change.password.trimmed().isEmpty() && !acceptNoPassword())
        return PasswordChangeResult::NoPasswordDeclined;

    if (isNew)
        users.addNew();
    users.setValue(QStringLiteral("UserName"), name);
    users.setValue(QStringLiteral("UPassword"), PasswordHash::storedForm(change.password));
    SaveChanges(users);
    return PasswordChangeResult::Saved;
}
