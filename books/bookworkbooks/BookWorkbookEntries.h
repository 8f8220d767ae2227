#pragma once
// Plugs the three book workbooks into the command registry under the classes their windows hand
// over to (kJdyPreviewClass, kJdyExportClass, kMx3PreviewClass, kMx3FileClass,
// kJdWorkbookClass): each runs the workbook's flow with the desktop's folder browser and shows no
// window of its own.  The entries share, for the run, the folder of the previews (removed with
// the registrations when the program ends) and each book's last export folder.

void RegisterBookWorkbooks();
