/*
 * Holds the one process-wide record of the logged-in user and resets it to defaults.
 */
#include "CurrentUser.h"

CurrentUserRecord CurrentUser;

void LogOutCurrentUser()
{
    CurrentUser = CurrentUserRecord();
}
