#pragma once

#include <QtGlobal>

// The record of the logged-in user. One process-wide instance, read by the
// data operations (a failing query logs the user out) and by every window.
struct CurrentUserRecord
{
    bool LoggedIn = false;
    qint32 UserKey = 0;
    qint32 Status = 0;
    qint32 PersonKey = 0;

    // Rights flags, 1 = granted. Login does not set them: they stay 0.
    qint32 MaterialNew = 0, MaterialEdit = 0, MaterialShow = 0;
    qint32 CompanyNew = 0, CompanyEdit = 0, CompanyShow = 0;
    qint32 PersonNew = 0, PersonEdit = 0, PersonShow = 0;
    qint32 DocumentNew = 0, DocumentEdit = 0, DocumentShow = 0, DocumentShowOnly = 0;
    qint32 ProjectNew = 0, ProjectEdit = 0, ProjectShow = 0;
    qint32 TaskNew = 0, TaskEdit = 0, TaskShow = 0, TaskShowOnly = 0;
    qint32 AccountNew = 0, AccountEdit = 0, AccountShow = 0;
};

extern CurrentUserRecord CurrentUser;

// Forgets the logged-in user: keys, status and rights go back to those of
// nobody, so the next command that needs the database asks for a login.
void LogOutCurrentUser();
