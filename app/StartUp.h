#pragma once

class MainForm1;

// The start-up routine: form font, the working database from a template, the
// main window and its load with the login. Returns the main window, or nullptr
// when the program must end because nobody logged in.
MainForm1 *StartStocklane();
