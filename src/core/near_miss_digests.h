#pragma once

#include "block_watch.h"
#include "byte_source.h"
#include "digest.h"
#include "file_facts.h"
#include "match.h"

#include <cstddef>

// A WAD that matched no release may still be one with bytes appended after
// it, or with its header word (IWAD, PWAD) switched: engines load either as
// it is. These are the digests that tell, from as few reads as can.

// Makes the pass that digests a WAD whole keep the MD5's state at each size
// of a release shorter than the file that its header and directory leave
// room for (Digester::KeepPrefixesAt); nothing for other files. The index
// must outlive the digester.
void KeepReleasePrefixes(Digester& digester, const FileFacts& facts, const DigestIndex& index);

// After that pass, when the file matched nothing: the longest release its
// first bytes are; or, for a file of a release's size, the release it is
// with its header word switched, digested in one more pass over the source
// (rare: a file of a release's size is mostly that release). False when that
// pass was stopped or a read failed; the evidence is then left empty.
bool FindNearMiss(const Digester& pass, ByteSource& source, const FileFacts& facts, const DigestIndex& index,
                  NearMissEvidence& evidence, const BlockWatch& onBlock = BlockWatch(),
                  size_t blockSize = kBulkBlockSize);

// The same where the whole digest came from another pass (the window's
// check): one pass that keeps the prefixes and digests the switched header
// beside them, reading no further than the last byte that can tell; none when
// nothing can (most files: a WAD that ends where its directory or last lump
// does, of no release's size). False when it was stopped or a read failed.
bool ReadNearMiss(ByteSource& source, const FileFacts& facts, const DigestIndex& index,
                  NearMissEvidence& evidence, const BlockWatch& onBlock = BlockWatch(),
                  size_t blockSize = kDigestBlockSize);
