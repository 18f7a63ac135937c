// A test-only writer of Unicode Outlook stores: folders with hierarchy and
// contents tables, messages with recipients, bodies and attachments, in the
// 512-byte page layout (blocks aligned to 64 bytes) or the 4096-byte page layout
// (blocks aligned to 512 bytes, optionally zlib-compressed), with the permutation
// encoding on request. Large values go to subnodes, large heaps span several
// blocks under a data tree, large row matrices span several blocks padded as the
// format lays them out, and large row indexes get an index level. Damage for the
// reader's tests is applied to the finished bytes by the tests themselves.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "office/mail/pst_file.h"

namespace pstw {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void Put64(Bytes& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void App16(Bytes& b, uint32_t v) {
  b.resize(b.size() + 2);
  Put16(b, b.size() - 2, v);
}
inline void App32(Bytes& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}
inline void App64(Bytes& b, uint64_t v) {
  b.resize(b.size() + 8);
  Put64(b, b.size() - 8, v);
}

// The store format's CRC: the CRC-32 table without the pre- and post-inversion.
inline uint32_t PstCrc(const uint8_t* p, size_t n) {
  return ~uint32_t(crc32(0xFFFFFFFFu, p, uInt(n)));
}

inline uint16_t PstSig(uint64_t ib, uint64_t bid) {
  ib ^= bid;
  return uint16_t(uint16_t(ib >> 16) ^ uint16_t(ib));
}

inline Bytes Utf16(const ht::String& s) {
  Bytes b;
  for (char16_t c : s) App16(b, c);
  return b;
}

// File time of a date (days since 1899-12-30).
inline uint64_t FileTime(double days) {
  return uint64_t((days + 109205.0) * 864000000000.0 + 0.5);
}

enum PropType : uint16_t {
  ptInt = 0x0003,
  ptBool = 0x000B,
  ptTime = 0x0040,
  ptString = 0x001F,
  ptBinary = 0x0102,
};

struct Prop {
  uint16_t Id;
  uint16_t Type;
  uint32_t Int = 0;  // ptInt, ptBool
  Bytes Data;        // ptTime (8 bytes), ptString (UTF-16), ptBinary
};

inline Prop IntProp(uint16_t id, uint32_t v) {
  return {id, ptInt, v, {}};
}
inline Prop BoolProp(uint16_t id, bool v) {
  return {id, ptBool, v ? 1u : 0u, {}};
}
inline Prop StrProp(uint16_t id, const ht::String& s) {
  return {id, ptString, 0, Utf16(s)};
}
inline Prop BinProp(uint16_t id, Bytes b) {
  return {id, ptBinary, 0, std::move(b)};
}
inline Prop TimeProp(uint16_t id, double days) {
  Bytes b(8);
  Put64(b, 0, FileTime(days));
  return {id, ptTime, 0, std::move(b)};
}

struct Attachment {
  ht::String Name;
  Bytes Data;
  ht::String MimeType;
  ht::String ContentID;
  ht::String ContentLocation;
};

struct Recipient {
  ht::String Name;
  ht::String Address;
  bool OmitAddress = false;  // the address cell's existence bit stays clear
};

struct Message {
  ht::String Subject;
  ht::String FromName;
  ht::String FromAddress;  // 0x5D02 (and 0x0065 unless SenderEmail is set)
  ht::String SenderEmail;  // 0x0065 when not empty
  ht::String DisplayTo;
  ht::String MessageID;
  ht::String TextBody;
  Bytes HTMLBody;
  uint32_t CodePage = 65001;
  double Sent = 46000.5;
  double Received = 46000.75;
  uint32_t Flags = 0x01;   // 0x10 is added when there are attachments
  bool AttachFlag = true;  // false leaves 0x10 out even with attachments
  uint32_t Size = 1000;
  std::vector<Recipient> Recipients;
  std::vector<Attachment> Attachments;
  std::vector<Prop> Extra;
};

struct Folder {
  ht::String Name;
  std::vector<Folder> Children;
  std::vector<Message> Messages;
};

struct Options {
  bool FourK = false;        // 4096-byte pages, version 36
  bool Compress = false;     // zlib blocks (4096-byte layout only)
  uint8_t Crypt = 0;         // 0 none, 1 permutation
  uint16_t Version = 0;      // 0: 23 (or 36 with FourK)
  bool OSTMagic = false;     // client magic "SO"
  bool WithIPMEntry = true;  // the message store names the IPM subtree
};

class Writer {
 public:
  static constexpr size_t kBlockMax = 8176;
  static constexpr size_t kAllocMax = 3580;
  static constexpr uint32_t kRootNID = 0x122;
  static constexpr uint32_t kIPMNID = 0x8022;

  explicit Writer(Options o = {}) : O(o) {}

  // The whole store: the root folder holds the IPM subtree, which holds Top's
  // children (Top's own name is the IPM subtree's display name).
  Bytes Build(const Folder& Top) {
    Out.assign(PageStart(), 0);
    WriteMessageStore();
    WriteNameMap();
    // The root folder: its one child is the IPM subtree.
    Folder root;
    root.Name = u"";
    WriteFolder(kRootNID, kRootNID, root,
                {{kIPMNID, Top.Name.empty() ? u"Top of Personal Folders" : Top.Name}});
    WriteFolderTree(kIPMNID, kRootNID, Top);
    WriteBTrees();
    WriteHeader();
    return Out;
  }

  // Offsets of the blocks written, by BID (for the tests' damage).
  std::map<uint64_t, std::pair<uint64_t, uint16_t>> Blocks;  // bid -> (ib, cb)
  uint64_t NodeRootOffset = 0, BlockRootOffset = 0;
  std::map<uint32_t, uint64_t> NodeData;  // nid -> data bid

 private:
  struct NodeEntry {
    uint64_t NID, Data, Sub;
    uint32_t Parent;
  };
  struct SubEntry {
    uint32_t NID;
    uint64_t Data, Sub;
  };
  // A heap under construction.
  struct Heap {
    uint8_t ClientSig = 0xBC;
    std::vector<std::vector<Bytes>> Blocks{{}};  // allocations per block
    std::vector<size_t> Used{12};                // bytes used per block (header included)
    uint32_t UserRoot = 0;
    uint32_t Alloc(Bytes b) {
      if (b.size() > kAllocMax) throw std::runtime_error("allocation too large");
      size_t bi = Blocks.size() - 1;
      const size_t map = 4 + (Blocks[bi].size() + 2) * 2;
      if (Used[bi] + b.size() + map > kBlockMax || Blocks[bi].size() >= 2000) {
        Blocks.emplace_back();
        bi = Blocks.size() - 1;
        Used.push_back((bi % 128 == 8) ? 66 : 2);
      }
      Used[bi] += b.size() + (b.size() & 1);
      Blocks[bi].push_back(std::move(b));
      return uint32_t(bi << 16) | uint32_t(Blocks[bi].size() << 5);
    }
    std::vector<Bytes> Serialise() const {
      std::vector<Bytes> out;
      for (size_t bi = 0; bi < Blocks.size(); ++bi) {
        Bytes d;
        const size_t hdr = bi == 0 ? 12 : (bi % 128 == 8) ? 66 : 2;
        d.assign(hdr, 0);
        std::vector<uint16_t> offs;
        for (const Bytes& a : Blocks[bi]) {
          offs.push_back(uint16_t(d.size()));
          d.insert(d.end(), a.begin(), a.end());
          // Allocations start on even offsets; an odd one keeps a pad byte.
          if (d.size() & 1) d.push_back(0);
        }
        offs.push_back(uint16_t(d.size()));
        const size_t map = d.size();
        Put16(d, 0, uint32_t(map));
        if (bi == 0) {
          d[2] = 0xEC;
          d[3] = ClientSig;
          Put32(d, 4, UserRoot);
        }
        App16(d, uint32_t(Blocks[bi].size()));
        App16(d, 0);
        for (uint16_t o : offs) App16(d, o);
        out.push_back(std::move(d));
      }
      return out;
    }
  };

  Options O;
  Bytes Out;
  uint64_t NextBID = 1;  // counter; leaf = n << 2, internal = n << 2 | 2
  uint64_t NextPage = 1;
  std::vector<NodeEntry> Nodes;
  std::map<uint64_t, uint16_t> Inflated;
  std::vector<std::pair<uint64_t, std::pair<uint64_t, uint16_t>>> BBT;  // bid -> (ib, cb)
  uint32_t NextSubIndex = 0x400;
  uint32_t NextMessageIndex = 0x10000;
  uint32_t NextFolderIndex = 0x500;

  size_t PageSize() const { return O.FourK ? 4096 : 512; }
  size_t PageStart() const { return O.FourK ? 0x4400 + 0x1000 - 0x400 : 0x4400; }

  void Align(size_t a) {
    if (Out.size() % a) Out.resize(Out.size() + a - Out.size() % a, 0);
  }

  // One block on disk; returns its BID.
  uint64_t WriteBlock(Bytes data, bool Internal) {
    const uint64_t bid = (NextBID++ << 2) | (Internal ? 2 : 0);
    if (O.Crypt == 1 && !Internal) {
      ht::PSTCryptPermute(data.data(), data.size(), true);
    }
    const size_t inflated = data.size();
    if (O.FourK && O.Compress && !Internal && data.size() > 64) {
      uLongf len = compressBound(uLong(data.size()));
      Bytes z(len);
      if (compress2(z.data(), &len, data.data(), uLong(data.size()), 6) == Z_OK &&
          len < data.size()) {
        z.resize(len);
        data = std::move(z);
      }
    }
    const size_t align = O.FourK ? 512 : 64, trailer = O.FourK ? 24 : 16;
    Align(align);
    const uint64_t ib = Out.size();
    const size_t total = ((data.size() + trailer + align - 1) / align) * align;
    Out.resize(ib + total, 0);
    std::memcpy(Out.data() + ib, data.data(), data.size());
    const size_t t = ib + total - trailer;
    Put16(Out, t, uint32_t(data.size()));
    Put16(Out, t + 2, PstSig(ib, bid));
    Put32(Out, t + 4, PstCrc(data.data(), data.size()));
    Put64(Out, t + 8, bid);
    if (O.FourK) Put16(Out, t + 18, uint32_t(inflated));
    BBT.push_back({bid, {ib, uint16_t(data.size())}});
    Inflated[bid] = uint16_t(inflated);
    Blocks[bid] = {ib, uint16_t(data.size())};
    return bid;
  }

  // A value of any size: one block, or a data tree over blocks of at most kBlockMax.
  uint64_t WriteData(const std::vector<Bytes>& parts) {
    if (parts.size() == 1) return WriteBlock(parts[0], false);
    std::vector<uint64_t> bids;
    uint32_t total = 0;
    for (const Bytes& p : parts) {
      bids.push_back(WriteBlock(p, false));
      total += uint32_t(p.size());
    }
    const size_t per = (kBlockMax - 8) / 8;
    if (bids.size() <= per) return WriteXBlock(1, bids, total);
    std::vector<uint64_t> upper;
    for (size_t i = 0; i < bids.size(); i += per) {
      std::vector<uint64_t> part(bids.begin() + long(i),
                                 bids.begin() + long(std::min(bids.size(), i + per)));
      uint32_t t = 0;
      for (size_t j = i; j < std::min(bids.size(), i + per); ++j) t += uint32_t(parts[j].size());
      upper.push_back(WriteXBlock(1, part, t));
    }
    return WriteXBlock(2, upper, total);
  }
  uint64_t WriteXBlock(uint8_t level, const std::vector<uint64_t>& bids, uint32_t total) {
    Bytes x(8);
    x[0] = 1;
    x[1] = level;
    Put16(x, 2, uint32_t(bids.size()));
    Put32(x, 4, total);
    for (uint64_t b : bids) App64(x, b);
    return WriteBlock(x, true);
  }
  uint64_t WriteBytes(const Bytes& b) {
    std::vector<Bytes> parts;
    for (size_t i = 0; i < b.size() || parts.empty(); i += kBlockMax)
      parts.emplace_back(b.begin() + long(i), b.begin() + long(std::min(b.size(), i + kBlockMax)));
    return WriteData(parts);
  }
  uint64_t WriteSubnodes(const std::vector<SubEntry>& subs) {
    if (subs.empty()) return 0;
    std::vector<SubEntry> s = subs;
    std::sort(s.begin(), s.end(),
              [](const SubEntry& a, const SubEntry& b) { return a.NID < b.NID; });
    if (s.size() > (kBlockMax - 8) / 24) throw std::runtime_error("too many subnodes");
    Bytes d(8);
    d[0] = 2;
    d[1] = 0;
    Put16(d, 2, uint32_t(s.size()));
    for (const SubEntry& e : s) {
      App64(d, e.NID);
      App64(d, e.Data);
      App64(d, e.Sub);
    }
    return WriteBlock(d, true);
  }
  uint32_t NewSubNID(uint32_t type) { return (NextSubIndex++ << 5) | type; }

  // A property context; values too large for the heap go to subnodes.
  void BuildPC(std::vector<Prop> props, uint64_t& DataBID, std::vector<SubEntry>& Subs) {
    std::sort(props.begin(), props.end(), [](const Prop& a, const Prop& b) { return a.Id < b.Id; });
    Heap h;
    h.ClientSig = 0xBC;
    Bytes recs;
    for (const Prop& p : props) {
      uint32_t v = p.Int;
      if (p.Type == ptTime || p.Type == ptString || p.Type == ptBinary) {
        if (p.Data.empty())
          v = 0;
        else if (p.Data.size() <= kAllocMax && p.Type != ptTime)
          v = h.Alloc(p.Data);
        else if (p.Type == ptTime)
          v = h.Alloc(p.Data);
        else {
          const uint32_t nid = NewSubNID(0x1F);
          Subs.push_back({nid, WriteBytes(p.Data), 0});
          v = nid;
        }
      }
      App16(recs, p.Id);
      App16(recs, p.Type);
      App32(recs, v);
    }
    const uint32_t leaf = recs.empty() ? 0 : h.Alloc(recs);
    Bytes bth(8);
    bth[0] = 0xB5;
    bth[1] = 2;
    bth[2] = 6;
    bth[3] = 0;
    Put32(bth, 4, leaf);
    h.UserRoot = h.Alloc(bth);
    DataBID = WriteData(h.Serialise());
  }

  struct Column {
    uint32_t Tag;
  };
  struct Cell {
    bool Present = false;
    uint32_t Int = 0;
    Bytes Data;  // strings
  };
  // A table context. Columns: 4-byte values (ints, bools as 1 byte, strings as
  // HNIDs); rows: id and cells.
  void BuildTC(const std::vector<uint32_t>& Tags, const std::vector<uint32_t>& RowIds,
               const std::vector<std::vector<Cell>>& Rows, uint64_t& DataBID,
               std::vector<SubEntry>& Subs) {
    Heap h;
    h.ClientSig = 0x7C;
    // Layout: every column 4 bytes (row id first, then row version), then the
    // existence bitmap.
    const size_t cols = Tags.size();
    const uint16_t end4 = uint16_t(cols * 4);
    const uint16_t endBm = uint16_t(end4 + (cols + 7) / 8);
    const size_t rowSize = endBm;
    std::vector<Bytes> rows;
    for (size_t r = 0; r < Rows.size(); ++r) {
      Bytes row(rowSize, 0);
      for (size_t c = 0; c < cols; ++c) {
        const Cell& cell = Rows[r][c];
        if (!cell.Present) continue;
        uint32_t v = cell.Int;
        const uint16_t type = uint16_t(Tags[c] & 0xFFFF);
        if (type == ptString || type == ptBinary) {
          if (cell.Data.empty())
            v = 0;
          else if (cell.Data.size() <= kAllocMax)
            v = h.Alloc(cell.Data);
          else {
            const uint32_t nid = NewSubNID(0x1F);
            Subs.push_back({nid, WriteBytes(cell.Data), 0});
            v = nid;
          }
        }
        Put32(row, c * 4, v);
        row[end4 + c / 8] |= uint8_t(0x80 >> (c % 8));
      }
      rows.push_back(std::move(row));
    }
    // Row index, sorted by row id; leaves of at most kAllocMax bytes.
    std::vector<std::pair<uint32_t, uint32_t>> index;
    for (size_t r = 0; r < RowIds.size(); ++r) index.emplace_back(RowIds[r], uint32_t(r));
    std::sort(index.begin(), index.end());
    uint32_t indexRoot = 0;
    uint8_t levels = 0;
    if (!index.empty()) {
      const size_t per = kAllocMax / 8;
      std::vector<std::pair<uint32_t, uint32_t>> leaves;  // first key, hid
      for (size_t i = 0; i < index.size(); i += per) {
        Bytes leaf;
        for (size_t j = i; j < std::min(index.size(), i + per); ++j) {
          App32(leaf, index[j].first);
          App32(leaf, index[j].second);
        }
        leaves.emplace_back(index[i].first, h.Alloc(leaf));
      }
      if (leaves.size() == 1) {
        indexRoot = leaves[0].second;
      } else {
        if (leaves.size() > per) throw std::runtime_error("row index too large");
        Bytes node;
        for (auto& [k, hid] : leaves) {
          App32(node, k);
          App32(node, hid);
        }
        indexRoot = h.Alloc(node);
        levels = 1;
      }
    }
    Bytes bth(8);
    bth[0] = 0xB5;
    bth[1] = 4;
    bth[2] = 4;
    bth[3] = levels;
    Put32(bth, 4, indexRoot);
    const uint32_t bthHid = h.Alloc(bth);
    // Row matrix: in the heap when small, else a subnode of padded blocks.
    uint32_t matrix = 0;
    if (!rows.empty()) {
      const size_t total = rows.size() * rowSize;
      if (total <= kAllocMax) {
        Bytes m;
        for (const Bytes& r : rows) m.insert(m.end(), r.begin(), r.end());
        matrix = h.Alloc(m);
      } else {
        const size_t perBlock = kBlockMax / rowSize;
        std::vector<Bytes> parts;
        for (size_t i = 0; i < rows.size(); i += perBlock) {
          Bytes b;
          for (size_t j = i; j < std::min(rows.size(), i + perBlock); ++j)
            b.insert(b.end(), rows[j].begin(), rows[j].end());
          if (i + perBlock < rows.size()) b.resize(kBlockMax, 0);
          parts.push_back(std::move(b));
        }
        const uint32_t nid = NewSubNID(0x1F);
        Subs.push_back({nid, WriteData(parts), 0});
        matrix = nid;
      }
    }
    Bytes tc(22);
    tc[0] = 0x7C;
    tc[1] = uint8_t(cols);
    Put16(tc, 2, end4);
    Put16(tc, 4, end4);
    Put16(tc, 6, end4);
    Put16(tc, 8, endBm);
    Put32(tc, 10, bthHid);
    Put32(tc, 14, matrix);
    Put32(tc, 18, 0);
    for (size_t c = 0; c < cols; ++c) {
      App32(tc, Tags[c]);
      App16(tc, uint32_t(c * 4));
      tc.push_back(4);
      tc.push_back(uint8_t(c));
    }
    h.UserRoot = h.Alloc(tc);
    DataBID = WriteData(h.Serialise());
  }

  void AddNode(uint32_t nid, uint64_t data, uint64_t sub, uint32_t parent) {
    Nodes.push_back({nid, data, sub, parent});
    NodeData[nid] = data;
  }

  static Bytes ProviderUID() {
    Bytes b(16);
    for (int i = 0; i < 16; ++i) b[size_t(i)] = uint8_t(0x11 * (i + 1));
    return b;
  }
  static Bytes EntryID(uint32_t nid) {
    Bytes b(4, 0);
    Bytes uid = ProviderUID();
    b.insert(b.end(), uid.begin(), uid.end());
    App32(b, nid);
    return b;
  }

  void WriteMessageStore() {
    std::vector<Prop> p{BinProp(0x0FF9, ProviderUID()), StrProp(0x3001, u"Personal Folders"),
                        IntProp(0x35DF, 0x89), IntProp(0x6633, 1)};
    if (O.WithIPMEntry) {
      p.push_back(BinProp(0x35E0, EntryID(kIPMNID)));
      p.push_back(BinProp(0x35E3, EntryID(kIPMNID)));
    }
    uint64_t data = 0;
    std::vector<SubEntry> subs;
    BuildPC(p, data, subs);
    AddNode(0x21, data, WriteSubnodes(subs), 0);
  }

  void WriteNameMap() {
    // One numeric named property of PS_MAPI, one GUID and an empty string.
    Bytes entries(8, 0);
    Put32(entries, 0, 0x8554);
    Put16(entries, 4, 2);
    Bytes guid(16, 0x42);
    Bytes strings(4, 0);
    std::vector<Prop> p{IntProp(0x0001, 251), BinProp(0x0002, guid), BinProp(0x0003, entries),
                        BinProp(0x0004, strings)};
    uint64_t data = 0;
    std::vector<SubEntry> subs;
    BuildPC(p, data, subs);
    AddNode(0x61, data, 0, 0);
  }

  // The three nodes of a folder; Children are (nid, name) of the hierarchy rows.
  void WriteFolder(uint32_t nid, uint32_t parent, const Folder& f,
                   const std::vector<std::pair<uint32_t, ht::String>>& Children,
                   const std::vector<uint32_t>& MessageNIDs = {},
                   const std::vector<const Message*>& Msgs = {}) {
    const uint32_t base = nid & ~0x1Fu;
    {
      std::vector<Prop> p{StrProp(0x3001, f.Name), IntProp(0x3602, uint32_t(MessageNIDs.size())),
                          IntProp(0x3603, 0), BoolProp(0x360A, !Children.empty()),
                          StrProp(0x3613, u"IPF.Note")};
      uint64_t data = 0;
      std::vector<SubEntry> subs;
      BuildPC(p, data, subs);
      AddNode(base + 2, data, WriteSubnodes(subs), parent);
    }
    {
      const std::vector<uint32_t> tags{0x67F20003, 0x67F30003, 0x3001001F,
                                       0x36020003, 0x36030003, 0x360A000B};
      std::vector<uint32_t> ids;
      std::vector<std::vector<Cell>> rows;
      for (auto& [cn, name] : Children) {
        ids.push_back(cn);
        std::vector<Cell> r(tags.size());
        r[0] = {true, cn, {}};
        r[1] = {true, 0, {}};
        r[2] = {true, 0, Utf16(name)};
        r[3] = {true, 0, {}};
        r[4] = {true, 0, {}};
        r[5] = {true, 0, {}};
        rows.push_back(std::move(r));
      }
      uint64_t data = 0;
      std::vector<SubEntry> subs;
      BuildTC(tags, ids, rows, data, subs);
      AddNode(base + 13, data, WriteSubnodes(subs), 0);
    }
    {
      const std::vector<uint32_t> tags{0x67F20003, 0x67F30003, 0x0037001F,
                                       0x0E070003, 0x0E080003, 0x0042001F};
      std::vector<std::vector<Cell>> rows;
      for (size_t i = 0; i < MessageNIDs.size(); ++i) {
        std::vector<Cell> r(tags.size());
        r[0] = {true, MessageNIDs[i], {}};
        r[1] = {true, 0, {}};
        r[2] = {true, 0, Utf16(Msgs[i]->Subject)};
        r[3] = {true, Msgs[i]->Flags, {}};
        r[4] = {true, Msgs[i]->Size, {}};
        r[5] = {true, 0, Utf16(Msgs[i]->FromName)};
        rows.push_back(std::move(r));
      }
      uint64_t data = 0;
      std::vector<SubEntry> subs;
      BuildTC(tags, MessageNIDs, rows, data, subs);
      AddNode(base + 14, data, WriteSubnodes(subs), 0);
    }
  }

  void WriteFolderTree(uint32_t nid, uint32_t parent, const Folder& f) {
    std::vector<std::pair<uint32_t, ht::String>> children;
    std::vector<uint32_t> childNIDs;
    for (const Folder& c : f.Children) {
      const uint32_t cn = (NextFolderIndex++ << 5) | 2;
      children.emplace_back(cn, c.Name);
      childNIDs.push_back(cn);
    }
    std::vector<uint32_t> mids;
    std::vector<const Message*> msgs;
    for (const Message& m : f.Messages) {
      const uint32_t mn = (NextMessageIndex++ << 5) | 4;
      WriteMessage(mn, nid, m);
      mids.push_back(mn);
      msgs.push_back(&m);
    }
    WriteFolder(nid, parent, f, children, mids, msgs);
    for (size_t i = 0; i < f.Children.size(); ++i)
      WriteFolderTree(childNIDs[i], nid, f.Children[i]);
  }

  void WriteMessage(uint32_t nid, uint32_t folder, const Message& m) {
    std::vector<SubEntry> subs;
    const bool attach = !m.Attachments.empty() && m.AttachFlag;
    std::vector<Prop> p{StrProp(0x001A, u"IPM.Note"),
                        StrProp(0x0037, m.Subject),
                        TimeProp(0x0039, m.Sent),
                        StrProp(0x0042, m.FromName),
                        StrProp(0x0065, m.SenderEmail.empty() ? m.FromAddress : m.SenderEmail),
                        StrProp(0x0064, u"SMTP"),
                        StrProp(0x0C1A, m.FromName),
                        StrProp(0x0C1F, m.SenderEmail.empty() ? m.FromAddress : m.SenderEmail),
                        StrProp(0x0C1E, u"SMTP"),
                        StrProp(0x0E04, m.DisplayTo),
                        TimeProp(0x0E06, m.Received),
                        IntProp(0x0E07, m.Flags | (attach ? 0x10 : 0)),
                        IntProp(0x0E08, m.Size),
                        IntProp(0x3FDE, m.CodePage),
                        TimeProp(0x3007, m.Sent),
                        TimeProp(0x3008, m.Received)};
    if (!m.FromAddress.empty()) p.push_back(StrProp(0x5D02, m.FromAddress));
    if (!m.TextBody.empty()) p.push_back(StrProp(0x1000, m.TextBody));
    if (!m.HTMLBody.empty()) p.push_back(BinProp(0x1013, m.HTMLBody));
    if (!m.MessageID.empty()) p.push_back(StrProp(0x1035, m.MessageID));
    for (const Prop& e : m.Extra) {
      p.erase(std::remove_if(p.begin(), p.end(), [&](const Prop& q) { return q.Id == e.Id; }),
              p.end());
      p.push_back(e);
    }
    // Recipients.
    {
      const std::vector<uint32_t> tags{0x67F20003, 0x67F30003, 0x0C150003, 0x3001001F,
                                       0x3002001F, 0x3003001F, 0x39FE001F};
      std::vector<uint32_t> ids;
      std::vector<std::vector<Cell>> rows;
      for (size_t i = 0; i < m.Recipients.size(); ++i) {
        ids.push_back(uint32_t(i));
        std::vector<Cell> r(tags.size());
        r[0] = {true, uint32_t(i), {}};
        r[1] = {true, 0, {}};
        r[2] = {true, 1, {}};
        r[3] = {true, 0, Utf16(m.Recipients[i].Name)};
        r[4] = {true, 0, Utf16(u"SMTP")};
        r[5] = {!m.Recipients[i].OmitAddress, 0, Utf16(m.Recipients[i].Address)};
        r[6] = {true, 0, Utf16(m.Recipients[i].Address)};
        rows.push_back(std::move(r));
      }
      uint64_t data = 0;
      std::vector<SubEntry> tsubs;
      BuildTC(tags, ids, rows, data, tsubs);
      subs.push_back({0x692, data, WriteSubnodes(tsubs)});
    }
    if (!m.Attachments.empty()) {
      const std::vector<uint32_t> tags{0x67F20003, 0x67F30003, 0x0E200003,
                                       0x3704001F, 0x37050003, 0x370B0003};
      std::vector<uint32_t> ids;
      std::vector<std::vector<Cell>> rows;
      for (size_t i = 0; i < m.Attachments.size(); ++i) {
        const Attachment& a = m.Attachments[i];
        const uint32_t an = NewSubNID(5);
        std::vector<Prop> ap{IntProp(0x0E20, uint32_t(a.Data.size())),
                             BinProp(0x3701, a.Data),
                             StrProp(0x3704, a.Name),
                             StrProp(0x3707, a.Name),
                             IntProp(0x3705, 1),
                             IntProp(0x370B, 0xFFFFFFFF),
                             StrProp(0x370E, a.MimeType)};
        if (!a.ContentID.empty()) ap.push_back(StrProp(0x3712, a.ContentID));
        if (!a.ContentLocation.empty()) ap.push_back(StrProp(0x3713, a.ContentLocation));
        uint64_t adata = 0;
        std::vector<SubEntry> asubs;
        BuildPC(ap, adata, asubs);
        subs.push_back({an, adata, WriteSubnodes(asubs)});
        ids.push_back(an);
        std::vector<Cell> r(tags.size());
        r[0] = {true, an, {}};
        r[1] = {true, 0, {}};
        r[2] = {true, uint32_t(a.Data.size()), {}};
        r[3] = {true, 0, Utf16(a.Name)};
        r[4] = {true, 1, {}};
        r[5] = {true, 0xFFFFFFFF, {}};
        rows.push_back(std::move(r));
      }
      uint64_t data = 0;
      std::vector<SubEntry> tsubs;
      BuildTC(tags, ids, rows, data, tsubs);
      subs.push_back({0x671, data, WriteSubnodes(tsubs)});
    }
    uint64_t data = 0;
    BuildPC(p, data, subs);
    AddNode(nid, data, WriteSubnodes(subs), folder);
  }

  // A B-tree of sorted leaf entries; returns (root bid, root offset).
  std::pair<uint64_t, uint64_t> WriteTree(uint8_t type, size_t entSize,
                                          const std::vector<std::pair<uint64_t, Bytes>>& leafs) {
    const size_t room = O.FourK ? 4056 : 488;
    std::vector<std::pair<uint64_t, Bytes>> level = leafs;  // key, entry bytes
    uint8_t lvl = 0;
    size_t es = entSize;
    for (;;) {
      const size_t per = room / es;
      std::vector<std::pair<uint64_t, Bytes>> upper;
      std::pair<uint64_t, uint64_t> last{0, 0};
      for (size_t i = 0; i < level.size() || (i == 0 && level.empty()); i += per) {
        const size_t n = std::min(per, level.size() - i);
        Bytes page(PageSize(), 0);
        for (size_t j = 0; j < n; ++j)
          std::memcpy(page.data() + j * es, level[i + j].second.data(), es);
        Align(PageSize());
        const uint64_t ib = Out.size();
        const uint64_t bid = (NextPage++ << 2);
        size_t t;
        if (O.FourK) {
          Put16(page, 4056, uint32_t(n));
          Put16(page, 4058, uint32_t(per));
          page[4060] = uint8_t(es);
          page[4061] = lvl;
          t = 4072;
        } else {
          page[488] = uint8_t(n);
          page[489] = uint8_t(per);
          page[490] = uint8_t(es);
          page[491] = lvl;
          t = 496;
        }
        page[t] = type;
        page[t + 1] = type;
        Put16(page, t + 2, PstSig(ib, bid));
        Put32(page, t + 4, PstCrc(page.data(), t));
        Put64(page, t + 8, bid);
        Out.insert(Out.end(), page.begin(), page.end());
        Bytes e(24);
        Put64(e, 0, n ? level[i].first : 0);
        Put64(e, 8, bid);
        Put64(e, 16, ib);
        upper.emplace_back(n ? level[i].first : 0, e);
        last = {bid, ib};
        if (level.empty()) break;
      }
      if (upper.size() == 1) return last;
      level = std::move(upper);
      es = 24;
      ++lvl;
    }
  }

  void WriteBTrees() {
    std::sort(Nodes.begin(), Nodes.end(),
              [](const NodeEntry& a, const NodeEntry& b) { return a.NID < b.NID; });
    std::vector<std::pair<uint64_t, Bytes>> nbt;
    for (const NodeEntry& n : Nodes) {
      Bytes e(32);
      Put64(e, 0, n.NID);
      Put64(e, 8, n.Data);
      Put64(e, 16, n.Sub);
      Put32(e, 24, n.Parent);
      nbt.emplace_back(n.NID, e);
    }
    std::sort(BBT.begin(), BBT.end());
    std::vector<std::pair<uint64_t, Bytes>> bbt;
    for (auto& [bid, v] : BBT) {
      Bytes e(24);
      Put64(e, 0, bid);
      Put64(e, 8, v.first);
      Put16(e, 16, v.second);
      if (O.FourK) {
        // The 4096-byte layout keeps the inflated size beside the stored one.
        Put16(e, 18, Inflated[bid]);
        Put16(e, 20, 2);
      } else {
        Put16(e, 18, 2);
      }
      bbt.emplace_back(bid, e);
    }
    auto n = WriteTree(0x81, 32, nbt);
    auto b = WriteTree(0x80, 24, bbt);
    NodeRootBID = n.first;
    NodeRootOffset = n.second;
    BlockRootBID = b.first;
    BlockRootOffset = b.second;
    Align(PageSize());
  }

  uint64_t NodeRootBID = 0, BlockRootBID = 0;

  void WriteHeader() {
    Bytes& h = Out;
    std::memcpy(h.data(), "!BDN", 4);
    h[8] = 'S';
    h[9] = O.OSTMagic ? 'O' : 'M';
    Put16(h, 10, O.Version ? O.Version : (O.FourK ? 36 : 23));
    Put16(h, 12, 19);
    h[14] = 1;
    h[15] = 1;
    Put64(h, 32, NextPage << 2);
    Put32(h, 40, 1);
    for (int i = 0; i < 32; ++i) Put32(h, 44 + size_t(i) * 4, 0x400 + 0x10000);
    Put64(h, 184, Out.size());
    Put64(h, 192, 0);
    Put64(h, 216, NodeRootBID);
    Put64(h, 224, NodeRootOffset);
    Put64(h, 232, BlockRootBID);
    Put64(h, 240, BlockRootOffset);
    h[248] = 0;
    std::memset(h.data() + 256, 0xFF, 128);
    std::memset(h.data() + 384, 0xFF, 128);
    h[512] = 0x80;
    h[513] = O.Crypt;
    Put64(h, 516, NextBID << 2);
    Put32(h, 4, PstCrc(h.data() + 8, 471));
    Put32(h, 524, PstCrc(h.data() + 8, 516));
  }
};

}  // namespace pstw
