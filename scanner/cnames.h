#pragma once
// The BBS's conference definition file CNAMES.@@@: a 16-bit record length,
// then one record per conference at 2 + n * RecLength, each read as 548 bytes.
#include <cstddef>

#include "records.h"

namespace vx::scan {

struct CNamesAtRecord {
    char ConfName[14];
    char PublicConf;
    char AutoRejoin;
    char ViewMembers;
    char PrivUplds;
    char PrivMsgs;
    char EchoMail;
    Int16LE ReqSecLevel;
    Int16LE AddSec;
    Int16LE AddTime;
    char MsgBlocks;
    char MsgBaseFile[32];
    char UserMenu[32];
    char SysopMenu[32];
    char NewsFile[32];
    char PubUpldSort;
    char UpldDir[29];
    char PubUpldLoc[26];
    char PrvUpldSort;
    char PrivDir[29];
    char PrvUpldLoc[26];
    char DrsMenu[29];
    char DrsFile[33];
    char BltMenu[29];
    char BltNameLoc[33];
    char ScrMenu[29];
    char ScrNameLoc[33];
    char DirMenu[29];
    char DirNameLoc[33];
    char PthNameLoc[33];
};

static_assert(sizeof(CNamesAtRecord) == 548 && alignof(CNamesAtRecord) == 1);
static_assert(offsetof(CNamesAtRecord, ReqSecLevel) == 20 && offsetof(CNamesAtRecord, MsgBaseFile) == 27);
static_assert(offsetof(CNamesAtRecord, PubUpldSort) == 155 && offsetof(CNamesAtRecord, PrivDir) == 212);
static_assert(offsetof(CNamesAtRecord, DrsMenu) == 267 && offsetof(CNamesAtRecord, DrsFile) == 296);
static_assert(offsetof(CNamesAtRecord, BltMenu) == 329 && offsetof(CNamesAtRecord, BltNameLoc) == 358);
static_assert(offsetof(CNamesAtRecord, ScrMenu) == 391 && offsetof(CNamesAtRecord, ScrNameLoc) == 420);
static_assert(offsetof(CNamesAtRecord, DirMenu) == 453 && offsetof(CNamesAtRecord, DirNameLoc) == 482);
static_assert(offsetof(CNamesAtRecord, PthNameLoc) == 515);

// One bulletin of a bulletin list; one file area of a directory list.
inline constexpr std::size_t blt_record_size = 30;
inline constexpr std::size_t dir_record_size = 96;
// A door list is read in pieces of at most this many characters.
inline constexpr std::size_t door_piece_size = 78;

}  // namespace vx::scan
