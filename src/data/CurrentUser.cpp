#include "CurrentUser.h"

CurrentUserRecord CurrentUser;
