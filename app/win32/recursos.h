// Identifiers of the resources in fentravo.rc (included by the resource compiler too: macros only).
#pragma once

#define IDI_FENTRAVO 1

#define IDB_AJUDA_1X 101
#define IDB_AJUDA_2X 102
#define IDB_MORLANIS_1X 103
#define IDB_MORLANIS_2X 104
#define IDB_SETA_1X 105
#define IDB_SETA_2X 106
