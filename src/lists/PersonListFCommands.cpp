#include "lists/PersonListF.h"

// The list window's commands.

void PersonListF::cmdNew_Click()
{
}
void PersonListF::cmdEdit_Click()
{
}
void PersonListF::cmdDelete_Click()
{
}
void PersonListF::cmdFind_Click()
{
}
void PersonListF::cmdReceiv_Click()
{
}
void PersonListF::cmdSend_Click()
{
}
void PersonListF::cmdTransfer_Click()
{
}
void PersonListF::cmdPrint_Click()
{
}
void PersonListF::cmdFilter_Click()
{
}
void PersonListF::cmdNewGroup_Click()
{
}
void PersonListF::cmdEditGroup_Click()
{
}
void PersonListF::cmdDeleteGroup_Click()
{
}
