/*
 * Defines each shared run-state global once, with its starting value.
 */
#include "base/run_state.h"

RunTotals run_totals;
int volume_kind = 1;
std::FILE* list_output = nullptr;
std::FILE* secondary_list = nullptr;
bool write_failed = false;
bool read_failed = false;
std::string memo_text;
