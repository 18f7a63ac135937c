// The PostgreSQL adapter: pg_catalog tables and views, types from type OIDs.
#include "core/values/date_format.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_query_export.h"
#include "sql/schema/dm_server_adapters.h"

namespace ht {

namespace {

// Tells whether a name can stand without quotes. PostgreSQL folds unquoted names to lower case, so
// order_items passes, while Orders, 2nd, an empty name and reserved words do not.
bool PlainLowerName(StringView s) {
  if (s.empty() || (s[0] >= u'0' && s[0] <= u'9')) return false;
  for (Char c : s)
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) return false;
  return !TDMSchema::IsSQLReservedWord(s);
}

// "schema.name" of a catalog row: the part after the first point.
String BareName(const String& s) {
  // Only the first point separates: public.a.b gives a.b, and a name without a point comes back
  // whole.
  const size_t dot = s.find(u'.');
  return dot == String::npos ? s : s.substr(dot + 1);
}

}  // namespace

// Maps a type OID and its type modifier M to the field type, the native spelling and the sizes. An
// OID not listed gives ftString with an empty native type, which FieldTypetoStr then leaves to the
// base class.
TDMPostgresAdapter::TypeInfo TDMPostgresAdapter::PostgresType(int32_t Oid, int32_t M) {
  TypeInfo r;
  auto set = [&](TFieldType t, String n) {
    r.DataType = t;
    r.Native = std::move(n);
  };
  switch (Oid) {
    case 16:
      set(ftBoolean, u"boolean");
      break;
    case 17:
      set(ftBlob, u"bytea");
      break;
    case 20:
      set(ftLargeint, u"bigint");
      break;
    case 21:
      set(ftSmallint, u"smallint");
      break;
    case 23:
      set(ftInteger, u"integer");
      break;
    case 25:
      set(ftMemo, u"text");
      break;
    case 114:
      set(ftMemo, u"json");
      break;
    case 700:
      set(ftFloat, u"real");
      break;
    case 701:
      set(ftFloat, u"double precision");
      break;
    case 790:
      set(ftCurrency, u"money");
      break;
    // The modifier of a character type is the declared length plus 4, so character(10) arrives as
    // 14.
    case 1042:
      set(ftString, u"character(" + IntToStr(int64_t(M) - 4) + u")");
      break;
    // A varchar declared without a length has the modifier -1 and is written without parentheses.
    case 1043:
      set(ftString, M > 0 ? u"character varying(" + IntToStr(int64_t(M) - 4) + u")"
                          : String(u"character varying"));
      break;
    case 1082:
      set(ftDate, u"date");
      break;
    case 1114:
      set(ftTimeStamp, u"timestamp without time zone");
      break;
    case 1184:
      set(ftTimeStamp, u"timestamp with time zone");
      break;
    case 1266:
      set(ftTimeStamp, u"time with time zone");
      break;
    case 1700:
      // The modifier packs precision in the high 16 bits and scale in the low ones, with 4 added
      // to the whole. For numeric(10,2) it is 655366: shifted right by 16 gives 10, and the low
      // byte 6 less 4 gives 2. A numeric without limits has -1 and keeps the default precision and
      // scale.
      if (M > 0) {
        r.Precision = M >> 16;
        r.Scale = (M & 255) - 4;
        set(ftBCD, u"numeric(" + IntToStr(r.Precision) + u"," + IntToStr(r.Scale) + u")");
      } else {
        set(ftBCD, u"numeric");
      }
      break;
    case 2950:
      set(ftGuid, u"uuid");
      break;
    case 16395:
      set(ftMemo, u"citext");
      break;
    default:
      set(ftString, u"");
      break;
  }
  // Applies the same offset to the field size: 44 gives 40, while -1 would give -5 and is held at
  // 0.
  if (r.DataType == ftString) r.Size = M - 4 < 0 ? 0 : M - 4;
  return r;
}

String TDMPostgresAdapter::Quote(StringView s) const {
  // Catalog names are two-part (schema.table): each part is quoted on its own.
  String r;
  size_t start = 0;
  while (true) {
    const size_t dot = s.find(u'.', start);
    const StringView part =
        s.substr(start, dot == StringView::npos ? StringView::npos : dot - start);
    // Returns the whole text as one quoted name and drops the parts collected so far. An empty s
    // does not enter here and is quoted as a single part.
    if (part.empty() && s.size() > 0) return DMQuoteDouble(s);  // "a..b", ".a": one name
    // Parts are judged one by one, so public.Orders becomes public."Orders".
    r += PlainLowerName(part) ? String(part) : DMQuoteDouble(part);
    if (dot == StringView::npos) break;
    r += u'.';
    // After a trailing point, start equals the length; substr then yields an empty part, and the
    // test above quotes the whole name.
    start = dot + 1;
  }
  return r;
}

// Unlike Quote, this does not split at points: a column called a.b is one name and is quoted
// whole.
String TDMPostgresAdapter::QuoteName(StringView s) const {
  return PlainLowerName(s) ? String(s) : DMQuoteDouble(s);
}

// Tables and views are created under schema.name. The key and index readers build the same form,
// so that their rows find these tables.
void TDMPostgresAdapter::GetTableList() {
  ReadCatalog(
      u"SELECT schemaname || '.' || tablename FROM pg_tables WHERE tablename NOT LIKE "
      u"'pg_%' AND tablename NOT LIKE 'sql_%' order by 1",
      {}, [&](TDMQuery& q) { TDMTable::Create(Text(q, 0), u"", FSchema, tkTable); });
  ReadCatalog(
      u"SELECT schemaname || '.' || viewname FROM pg_views WHERE viewname NOT LIKE "
      u"'pg_%' AND viewname NOT LIKE 'sql_%' order by 1",
      {}, [&](TDMQuery& q) { TDMTable::Create(Text(q, 0), u"", FSchema, tkView); });
}

void TDMPostgresAdapter::GetTableFields(TDMTable* T, TDMFieldList& FL) {
  // The table's row type by its bare name, in the table's own namespace when the
  // name has one (tables of one name in two schemas keep their own columns).
  const String& name = T->Name();
  const size_t dot = name.find(u'.');
  // The order of this list fixes the numbering: the bare name is :1, and the namespace becomes :2
  // when the name has one. The condition using :2 is added in the same branch, so text and
  // parameters stay in step.
  std::vector<Variant> p{BareName(name)};
  String where = u"pt.typname = :1";
  if (dot != String::npos) {
    p.emplace_back(name.substr(0, dot));
    where += u" AND pt.typnamespace = (SELECT oid FROM pg_namespace WHERE nspname = :2)";
  }
  // pg_attribute also holds system columns, with numbers below 1, and keeps rows of dropped
  // columns, so both are filtered out. The default is left-joined, because a column without one
  // must still be returned.
  ReadCatalog(
      u"SELECT pa.attname, pa.atttypid, pa.attlen, pa.attnum, pa.atttypmod, pa.attnotnull, "
      u"pg_get_expr(ad.adbin, pa.attrelid) FROM pg_attribute pa JOIN pg_type pt ON pa.attrelid = "
      u"pt.typrelid LEFT JOIN pg_attrdef ad ON ad.adrelid=pa.attrelid AND ad.adnum=pa.attnum "
      u"WHERE " +
          where +
          u" AND pa.attnum > 0 AND NOT pa.attisdropped AND pa.attname NOT IN "
          u"('cmin', 'cmax', 'ctid', 'oid', 'tableoid', 'xmin', 'xmax') ORDER BY 4",
      p, [&](TDMQuery& q) {
        const TypeInfo ti = PostgresType(Int(q, 1), Int(q, 4));
        // attnotnull already means "not null", so the flag is passed on without inversion. The
        // empty argument is the column comment, which this query does not read.
        auto* f = new TDMField(T, Text(q, 0), ti.DataType, ti.Size, ti.Precision, ti.Scale,
                               Flag(q, 5), u"", Text(q, 6));
        f->SetNativeSQLType(ti.Native);
        FL.Add(f);
      });
}

void TDMPostgresAdapter::GetAllPrimaryKeys() {
  // conkey lists column numbers in key order, so array_position restores that order: with conkey
  // {3,1}, column 3 comes first even though column 1 precedes it in the table.
  ReadPrimaryKeys(
      u"SELECT ns.nspname || '.' || t1.relname, con.conname, a.attname FROM pg_constraint con "
      u"JOIN pg_class t1 ON t1.oid = con.conrelid JOIN pg_attribute a ON a.attrelid = con.conrelid "
      u"AND a.attnum = ANY (con.conkey) JOIN pg_namespace ns ON ns.oid = t1.relnamespace "
      u"WHERE con.contype = 'p' ORDER BY 1, 2, array_position(con.conkey, a.attnum)",
      {}, [](TDMQuery& q) { return Text(q, 0); }, [](TDMQuery& q) { return Text(q, 1); },
      [](TDMQuery& q) { return Text(q, 2); });
}

void TDMPostgresAdapter::GetAllIndexes() {
  // Returns one row per index, with its column names joined by commas in index order. An
  // expression has the column number 0 in indkey, matches no attribute and is left out.
  ReadCatalog(
      u"SELECT ns.nspname || '.' || t.relname, c.relname, udx.indisunique, udx.indisprimary, "
      u"(SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM unnest(udx.indkey) WITH ORDINALITY "
      u"AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum) "
      u"FROM pg_index udx JOIN pg_class t ON t.oid = udx.indrelid JOIN pg_class c ON c.oid = "
      u"udx.indexrelid JOIN pg_namespace ns ON ns.oid = t.relnamespace WHERE udx.indislive = true "
      u"AND t.relname NOT LIKE 'pg_%' AND t.relname NOT LIKE 'sql_%' ORDER BY 1, 2",
      {}, [&](TDMQuery& q) {
        TDMTable* t = FSchema->TablebyName(Text(q, 0));
        auto ix = std::make_unique<TDMIndex>(t, Text(q, 1));
        TDMIndex::TFlags fl;
        if (Flag(q, 2)) fl.include(TDMIndex::Unique);
        if (Flag(q, 3)) fl.include(TDMIndex::Primary);
        ix->SetFlags(fl);
        const String cols = Text(q, 4);
        size_t start = 0;
        // An index made of expressions alone has no column names, and the loop is not entered.
        // Otherwise cols does not change, and the break after the last name ends the loop.
        while (!cols.empty()) {
          const size_t comma = cols.find(u',', start);
          // With "a,b" the first pass takes "a" and sets start to 2. The second finds no comma, so
          // the count is very large and substr cuts it off at the end, giving "b".
          ix->Fields().Add(t->FieldbyName(cols.substr(start, comma - start)));
          if (comma == String::npos) break;
          start = comma + 1;
        }
        t->Indexes().push_back(std::move(ix));
      });
}

void TDMPostgresAdapter::GetAllForeignKeys() {
  auto action = [](const String& code) {
    // The catalog stores the action as one letter: c is cascade and n is set null. Other letters
    // are reported as faNoAction.
    return code == u"c"   ? TDMForeignKey::faCascade
           : code == u"n" ? TDMForeignKey::faSetNull
                          : TDMForeignKey::faNoAction;
  };
  // Unnesting both arrays together puts each local column beside its referenced one, and the
  // ordinal k.n keeps the pairs in key order.
  ReadForeignKeys(
      u"SELECT t1.relname, con.conname, a.attname, t2.relname, a1.attname, con.confupdtype, "
      u"con.confdeltype, ns.nspname FROM pg_constraint con JOIN pg_class t1 ON t1.oid = "
      u"con.conrelid JOIN pg_class t2 ON t2.oid = con.confrelid JOIN pg_namespace ns ON ns.oid = "
      u"t1.relnamespace JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY AS k(a, r, n) "
      u"ON true JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.a "
      u"JOIN pg_attribute a1 ON a1.attrelid = con.confrelid AND a1.attnum = k.r "
      u"WHERE con.contype = 'f' ORDER BY 8, 1, 2, k.n",
      {}, [&](TDMQuery& q) {
        FKRow r;
        // The name is put together as schema.table to match the names GetTableList gives.
        r.Table = Text(q, 7) + u"." + Text(q, 0);
        r.Key = Text(q, 1);
        r.Field = Text(q, 2);
        r.RefTable = Text(q, 7) + u"." + Text(q, 3);
        r.RefField = Text(q, 4);
        r.OnUpdate = action(Text(q, 5));
        r.OnDelete = action(Text(q, 6));
        return r;
      });
}

void TDMPostgresAdapter::GetAllSequences() {
  ReadCatalog(u"SELECT sequencename from pg_sequences", {},
              [&](TDMQuery& q) { TDMSequence::Create(FSchema, Text(q, 0)); });
}

String TDMPostgresAdapter::FieldTypetoStr(const TDMField* F) {
  // Applies to fields without a native type, such as those not read from this server; a native
  // type that is present goes to the base class.
  if (F->NativeSQLType().empty()) switch (F->DataType()) {
      case ftMemo:
      case ftWideMemo:
        return u"text";
      case ftBlob:
      case ftGraphic:
      case ftOraBlob:
        return u"bytea";  // PostgreSQL has no blob type
      default:
        break;
    }
  return TDMAdapter::FieldTypetoStr(F);
}

String TDMPostgresAdapter::FieldValuetoStr(DataSet& D, int32_t Index, const TDMField* DMField) {
  const Variant v = D.Value(Index);
  // Tested first, so the date branches below always have a value to format.
  if (v.IsEmptyOrNull()) return u"NULL";
  switch (D.FieldType(Index)) {
    // The pattern given to FormatDateTime and the one written into the SQL must describe the same
    // layout. 5 March 2024 gives to_date('2024-03-05', 'YYYY-MM-DD').
    case ftDate:
      return u"to_date('" + FormatDateTime(u"yyyy-mm-dd", v.AsDateTime(), SQLFileSettings()) +
             u"', 'YYYY-MM-DD')";
    case ftDateTime:
    // In FormatDateTime minutes are nn, as mm is the month, while the server's pattern calls them
    // MI. HH24 is needed because the hours are written from 0 to 23.
    case ftTimeStamp:
      // to_timestamp keeps the time (to_date drops it); ":" whatever the settings.
      return u"to_timestamp('" +
             FormatDateTime(u"yyyy-mm-dd hh:nn:ss", v.AsDateTime(), SQLFileSettings()) +
             u"', 'YYYY-MM-DD HH24:MI:SS')";
    default:
      return TDMAdapter::FieldValuetoStr(D, Index, DMField);
  }
}

}  // namespace ht
