#pragma once
// The pictures of the login and start-up query dialogs, drawn by the program
// and registered in KelvoBitmaps: the login background 181, its logo 178 and
// title band 183, the buttons 179 (login), 180 (server settings) and 182
// (close), and the query dialog's background 162. A bitmap already
// registered stays.
void RegisterLoginBitmaps();
