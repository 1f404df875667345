// The resource pack "Data/Res.lmd", read in release mode.
#pragma once

namespace quarlo {

void InitPack();  // opens and indexes the pack in release mode
void FreePack();  // closes the pack file and frees the index, whichever exist

}  // namespace quarlo
