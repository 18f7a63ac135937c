// The "datapacket" element of report templates: a data packet (rows written in the
// template, or loaded through an adapter by the query in "metadata/sql") becomes
// an HTML table with a header from the field captions, groups, totals, cross
// tables, nested detail packets and optional templates for the table, its rows and
// its cells.
//
//   <datapacket name="orders">
//     <metadata group="CITY">
//       <fields><field name="CITY"/><field name="AMOUNT" total="sum" format="0.00"/></fields>
//       <sql type="xml" filter="AMOUNT > 0" order="^AMOUNT">orders/R</sql>
//     </metadata>
//     <rowdata><R ROW="0" CITY="Omsk" AMOUNT="5"/></rowdata>
//   </datapacket>
//
// The element generates its table once, on its first serialisation; its place in
// the output then holds "<container>" with the table. A datapacket inside another
// one is written by the outer one only.
//
// Safety: every attribute written from markup or row data (class, align, bgcolor,
// style, width, the row's name=value pairs, ROW_CLASS, field_CLASS) is
// attribute-encoded, and name=value pairs whose name is not a plain attribute name
// are left out; cell values are HTML-escaped unless the field has html="true".
// Filters, scripts and "=" expressions run in the report's script profile
// (restricted unless the report is trusted, with its limits); cells that render
// "<detail" elements are rendered as nested reports, which count toward the
// report nesting limit.
//
// Row attributes are looked up by their name as written, else lower-cased, since
// rows written in a template reach the processor through the HTML parser, which
// lower-cases attribute names ("ROW" is read as "row" there).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/html/html_node.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "reports/datapackets/datapacket_totals.h"

namespace ht {

class THtReportDocument;
class THtSQLAdapter;
class THtScriptParser;
class TScriptExpression;
class TExVariable;

class TDatapacketElement : public THtmlNode {
  HT_NODE_CLASS(TDatapacketElement);

 public:
  bool Processed = false;
  // Generates the table when the element is a "datapacket" (or stands for one).
  virtual void Process();
  // Replaces the element's content by "<container>" + the generated table, unless
  // an ancestor is a "datapacket" (the outer one writes it).
  virtual void CreateTable();
  void FastInnerHTML(TFastString& FS) override;
  bool HasCustomWriters() const noexcept override { return true; }
};

// Per field: what loading and totals read of it.
struct TDatapacketFieldDesc {
  String Name;
  String LowerName;
  String Path;
  bool HasPrecision = false;
  int32_t Precision = 0;
};

// Reads the row attribute Name, else (for a name with capitals) its ASCII
// lower-cased form (rows written in a template reach a chart through the HTML
// parser, which lower-cases attribute names), else, for a name that is not an
// XML name, the attribute of its escaped form (XMLNameOf); empty when none is
// there.
String DatapacketRowAttr(const THtNode* Row, StringView Name);

class TDatapacketProcessor {
 public:
  TDatapacketProcessor();
  ~TDatapacketProcessor();
  TDatapacketProcessor(const TDatapacketProcessor&) = delete;
  TDatapacketProcessor& operator=(const TDatapacketProcessor&) = delete;

  // Reads the element markup html of APacket's tree: "METADATA not found in
  // datapacket" without metadata. Loads the data unless this is a detail.
  void Parse(THtNode* APacket, const String& html);
  // Loads (again) the rows: adapter query, filter, script, computed columns,
  // transform, order, maxcount, totals.
  void LoadData();
  // The packet's HTML.
  String GenerateHTML();

  // The text of column FieldIndex in row R (its path, else its attribute).
  String FieldValue(const THtNode* R, int32_t FieldIndex) const;
  // The value of an "=" expression over Row (other texts are returned as they are).
  String Evaluate(const String& Text, THtXMLNode* Row);

  THtXMLNode* PacketNode() const { return Packet.get(); }
  THtXMLNode* RowsNode() const { return Rows; }
  THtXMLNode* FieldsNode() const { return Fields; }
  THtXMLNode* MetaNode() const { return Meta; }
  const std::vector<TDatapacketFieldDesc>& FieldDescs() const { return FieldDesc; }
  TTotalList* TotalList() const { return Totals.get(); }
  int32_t FieldCount() const { return int32_t(FieldDesc.size()); }

  // --- state (see the header of the element)
  std::unique_ptr<std::vector<String>> LGroupCols;
  String LastGroupValue;
  std::unique_ptr<THtXMLNode> GroupData;
  THtXMLNode* fScriptVarsNode = nullptr;
  std::vector<int32_t> RowSpans;
  THtSQLAdapter* Adapter = nullptr;
  std::vector<TDatapacketFieldDesc> FieldDesc;
  bool Minimize = false;
  bool FPacketRegistered = false;
  THtXMLNode* Rows = nullptr;
  THtXMLNode* Meta = nullptr;
  THtXMLNode* Fields = nullptr;
  TDatapacketProcessor* Master = nullptr;
  std::vector<std::unique_ptr<TDatapacketProcessor>> DetailPackets;
  THtXMLNode* CurrentRow = nullptr;
  THtXMLNode* CurrentField = nullptr;
  THtNode* Document = nullptr;
  bool NoHeader = false;
  int32_t RowNum = 0;
  std::unique_ptr<THtTemplate> TableTemplate, RowTemplate, GroupRowTemplate, GroupTotalsTemplate;
  std::unique_ptr<TTotalList> Totals;

 private:
  struct TCachedExpression;
  struct TCellField;

  std::unique_ptr<THtXMLNode> Packet;  // released when handed to the report
  THtXMLNode* HandedPacket = nullptr;
  std::unique_ptr<THtXMLNode> OwnedRows;  // rows of an adapter packet
  std::unique_ptr<THtXMLNode> fPristineRows;  // a detail's markup rows, as written
  std::map<String, std::unique_ptr<TCachedExpression>> FExpressions;
  std::vector<TCellField> FCells;
  // Object variables of the filter and script while they run.
  std::vector<std::pair<String, THtXMLNode*>> FObjectVars;
  // The field index a caption expression sees as "fieldindex" (-1: none).
  int32_t FFieldIndex = -1;

  THtReportDocument* Report() const;
  void ResolveVar(TExVariable& V);
  TScriptExpression* Expression(const String& Text);
  void LoadRows();
  void ComputeColumns();
  void SortRows(const String& Order);
  void CutToMaxCount(int32_t N);
  void BuildFieldDesc();
  void PrepareCells();
  String GenerateHeader();
  String GroupHeaderRow(THtXMLNode* Row);
  String ProcessRow(THtXMLNode* Row, String& rowattr, const String& detail);
  String RenderCell(int32_t FieldIndex, const String& Template, const String& Value,
                    THtXMLNode* Row, const String& detail, const String& attributes);
  String FormatValue(const TCellField& F, const String& Value, const String& Format) const;
  String ParseRowTemplate(THtXMLNode* Row, const String& tableattr, const String& rowattr,
                          const String& detail, bool IsGroup, bool IsTotals, const String& cells);
  String ParseTableTemplate(const String& attrs, const String& header, const String& body,
                            const String& footer);
  std::unique_ptr<THtTemplate> NodetoTemplate(THtXMLNode* XN, StringView Default,
                                              StringView CStart, StringView CEnd);
  void InstallTemplateHandlers(THtTemplate& T, bool SectionHandler) const;
  void RegisterPacket();
  void Transform();
  void TransformByNumber(int32_t A, int32_t B);
  void TransformByNames(const String& Names);
  String CrossKey(THtXMLNode* Row, int32_t StarIndex) const;
  void Collapse(int32_t StarIndex, const String& Template,
                const std::function<String(THtXMLNode*)>& Target);
  String RenderDetailReport(const String& Html);

  friend class TTotalList;
};

// Replaces the children of Parent by Order (nodes that are its children now, each
// once); the children left out are freed (their script handles dropped first).
void DatapacketSetRows(THtXMLNode* Parent, const std::vector<THtXMLNode*>& Order);

}  // namespace ht
