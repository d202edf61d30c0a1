/*
 * Turns an X window into at most one bucket per pixel column, by grouping the table's rows or by
 * reading pre-aggregated pyramid buckets and completing them with rows at the window's ends.
 * Window drives this: it picks a level, runs the bucket statements, merges their answers and adds
 * the neighbouring rows. Check settles how X bounds are written and FindPyramid whether a pyramid
 * serves, so both come before Window. The statements share one parameter order and one result
 * order, which their callers rely on. BuildPyramid writes the tables that FindPyramid looks for.
 */
#include "qv/ChartData/DbQueries.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "qv/ChartData/DbConnection.h"

namespace qv {

namespace {

constexpr int32_t PyramidBaseLevel = 6;      // 64 rows per bucket at the finest level
constexpr int32_t PyramidTopBuckets = 1024;  // the coarsest level has at most this many buckets
constexpr int32_t BucketsPerPixel = 4;       // a level is used while a pixel column gets this many buckets

// The values of a bucket row: pixel, first X, last X, count, then five per value column.
constexpr int32_t BucketHead = 4;
// First, last, lowest, highest and sum, in this order: both bucket statements select them so and
// AppendBuckets reads them so.
constexpr int32_t PerColumn = 5;

std::string Literal(const std::string& Text) {
  std::string out = "'";
  for (char c : Text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// The suffix goes on the unquoted name, so main.ticks gives main.ticks__qvpyramid in the same
// schema; callers quote the whole afterwards.
std::string PyramidName(const std::string& Table, const char* Suffix) { return Table + "__qvpyramid" + Suffix; }

// Merges buckets of the same pixel (the rows at the window's edges and the pyramid's middle).
void MergeBuckets(std::vector<TDbBucket>& Buckets) {
  // Within a pixel the bucket with the lowest XFirst comes first, so the merged bucket can keep
  // its XFirst and first values unchanged.
  std::sort(Buckets.begin(), Buckets.end(), [](const TDbBucket& A, const TDbBucket& B) {
    return A.Pixel != B.Pixel ? A.Pixel < B.Pixel : A.XFirst < B.XFirst;
  });
  size_t out = 0;
  for (size_t i = 0; i < Buckets.size(); ++i) {
    if (out > 0 && Buckets[out - 1].Pixel == Buckets[i].Pixel) {
      TDbBucket& a = Buckets[out - 1];
      const TDbBucket& b = Buckets[i];
      for (size_t c = 0; c < a.Columns.size(); ++c) {
        TDbColumnAggregate& x = a.Columns[c];
        const TDbColumnAggregate& y = b.Columns[c];
        // The last value comes from whichever bucket reaches furthest in X, which need not be the
        // one sorted last. XLast is updated after this loop, so that every column compares with
        // the same old value.
        if (b.XLast >= a.XLast) x.Last = y.Last;
        x.Min = std::min(x.Min, y.Min);
        x.Max = std::max(x.Max, y.Max);
        x.Sum += y.Sum;
      }
      a.XLast = std::max(a.XLast, b.XLast);
      a.Count += b.Count;
    } else {
      // Merged buckets are packed to the front of the same vector; the test avoids moving a bucket
      // onto itself.
      if (out != i) Buckets[out] = std::move(Buckets[i]);
      ++out;
    }
  }
  Buckets.resize(out);
}

}  // namespace

int32_t TDbWindow::Pixels() const noexcept {
  // A span of 799.2 gives 800 columns, and a negative one counts by its size. Below one column,
  // from a million up, or for NaN the answer is 0, which Window takes as nothing to ask.
  const double p = std::ceil(std::abs(Span));
  return p >= 1 && p < 1e6 ? static_cast<int32_t>(p) : 0;
}

// Each dot separates two parts, so main.ticks becomes "main"."ticks"; a name that itself contains
// a dot cannot be expressed.
std::string QuoteIdentifier(const std::string& Name) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t dot = Name.find('.', pos);
    const std::string part = Name.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    out += '"';
    for (char c : part) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
    if (dot == std::string::npos) break;
    out += '.';
    pos = dot + 1;
  }
  return out;
}

TDbQueries::TDbQueries(TDbConnection& Connection, TDbRowSource RowSource)
    : FConn(Connection), FRowSource(std::move(RowSource)) {
  if (FRowSource.XColumn.empty()) throw EDatabaseError("no X column named");
  if (FRowSource.Columns.empty()) throw EDatabaseError("no value columns named");
  // The two are equal when both are empty or both are set, so one test rejects either case.
  if (FRowSource.Table.empty() == FRowSource.Query.empty()) throw EDatabaseError("name either a table or a query");
}

std::string TDbQueries::Source() const {
  return FRowSource.Query.empty() ? QuoteIdentifier(FRowSource.Table) : "(" + FRowSource.Query + ") AS qv_source";
}

// The condition shared by the statements that read rows, so that extent, buckets and neighbours
// see the same rows. The filter stands in parentheses because an OR in it would otherwise escape
// the conditions before it.
std::string TDbQueries::Where(const std::string& Range) const {
  std::string w = QuoteIdentifier(FRowSource.XColumn) + " IS NOT NULL";
  for (const std::string& c : FRowSource.Columns) w += " AND " + QuoteIdentifier(c) + " IS NOT NULL";
  if (!Range.empty()) w += " AND " + Range;
  if (!FRowSource.Filter.empty()) w += " AND (" + FRowSource.Filter + ")";
  return w;
}

std::string TDbQueries::XBound(int32_t Index, bool Lower) const {
  if (!FXInteger) return FConn.Param(Index);
  // An integer X is compared with an integer, so that its index serves: x >= p and x < p hold as for the
  // ceiling of p, x <= p and x > p as for its floor.
  return Lower ? "(-" + FConn.Floor("-(" + FConn.Param(Index) + ")") + ")" : FConn.Floor(FConn.Param(Index));
}

// Parameters 1, 3, 4 and 5 are the window's low end, start pixel, X range and pixel span. Adding
// 0.5 before the floor rounds to the nearest pixel: with low 0, start 10, range 100 and span 200,
// X 25.3 gives 10 + 50.6 + 0.5 = 61.1, so pixel 61.
std::string TDbQueries::PixelOf(const std::string& X) const {
  return FConn.Floor(FConn.Param(3) + " + (" + X + " - " + FConn.Param(1) + ") / " + FConn.Param(4) + " * " +
                     FConn.Param(5) + " + 0.5");
}

void TDbQueries::Check() {
  std::string sql = "SELECT " + QuoteIdentifier(FRowSource.XColumn);
  for (const std::string& c : FRowSource.Columns) sql += ", " + QuoteIdentifier(c);
  // The condition 1 = 0 selects no row, yet the engine must still resolve every name, so a missing
  // table or column raises here rather than in the first draw.
  FConn.Query(sql + " FROM " + Source() + " WHERE " + Where("1 = 0"));
  FXInteger = FConn.IsIntegerColumn(Source(), QuoteIdentifier(FRowSource.XColumn));
}

void TDbQueries::FindPyramid(bool UsePyramid) {
  FPyramid = {};
  FPyramidColumn.clear();
  // The buckets aggregate the whole table, so they cannot answer for a filtered source or for a
  // query.
  if (!UsePyramid || FRowSource.Table.empty() || !FRowSource.Filter.empty()) return;
  const std::string info = PyramidName(FRowSource.Table, "_info"), columns = PyramidName(FRowSource.Table, "_columns");
  if (!FConn.HasTable(info) || !FConn.HasTable(columns) || !FConn.HasTable(PyramidName(FRowSource.Table, ""))) return;
  const auto position = [&](const std::string& Name) {
    const TDbRows r =
        FConn.Query("SELECT position FROM " + QuoteIdentifier(columns) + " WHERE name = " + Literal(Name));
    return r.Count() == 1 ? static_cast<int32_t>(r.At(0, 0)) : -1;
  };
  // Position 0 is the X column the buckets were ordered by; a pyramid built over another X is of
  // no use here.
  if (position(FRowSource.XColumn) != 0) return;
  for (const std::string& c : FRowSource.Columns) {
    const int32_t p = position(c);
    if (p < 1) return;
    // Maps the source's columns to the pyramid's numbering, so a source may name fewer columns or
    // another order. In a pyramid over a, b, c the column c has position 3 and is read from n_2,
    // m_2 and so on.
    FPyramidColumn.push_back(p - 1);
  }
  const TDbRows r = FConn.Query("SELECT base_level, top_level, row_count FROM " + QuoteIdentifier(info));
  if (r.Count() != 1) return;
  FPyramid.Present = true;
  FPyramid.Table = PyramidName(FRowSource.Table, "");
  FPyramid.BaseLevel = static_cast<int32_t>(r.At(0, 0));
  FPyramid.TopLevel = static_cast<int32_t>(r.At(0, 1));
  FPyramid.Rows = r.At(0, 2);
  FPyramid.Columns = FRowSource.Columns;
}

TDbExtent TDbQueries::Extent() {
  TDbExtent e;
  std::string sql;
  if (FPyramid.Present) {
    sql = "SELECT min(xf), max(xl), sum(cnt)";
    for (int32_t p : FPyramidColumn) {
      const std::string j = std::to_string(p);
      sql += ", min(n_" + j + "), max(m_" + j + ")";
    }
    // Every level covers all rows, so the top one alone gives the extent from the fewest buckets.
    // Reading several levels would count rows more than once.
    sql += " FROM " + QuoteIdentifier(FPyramid.Table) + " WHERE level = " + std::to_string(FPyramid.TopLevel);
    e.FromPyramid = true;
  } else {
    const std::string x = QuoteIdentifier(FRowSource.XColumn);
    sql = "SELECT min(" + x + "), max(" + x + "), count(*)";
    for (const std::string& c : FRowSource.Columns)
      sql += ", min(" + QuoteIdentifier(c) + "), max(" + QuoteIdentifier(c) + ")";
    sql += " FROM " + Source() + " WHERE " + Where("");
  }
  const TDbRows r = FConn.Query(sql);
  if (r.Count() != 1) return e;
  e.XMin = r.At(0, 0);
  e.XMax = r.At(0, 1);
  e.Rows = r.At(0, 2);
  for (size_t c = 0; c < FRowSource.Columns.size(); ++c) {
    // Three cells precede the pairs, so column 0 has its lowest value in cell 3 and its highest in
    // cell 4, column 1 in cells 5 and 6.
    e.Min.push_back(r.At(0, 3 + 2 * static_cast<int32_t>(c)));
    e.Max.push_back(r.At(0, 4 + 2 * static_cast<int32_t>(c)));
  }
  return e;
}

// The inner statement groups rows by pixel; the outer one looks up the values at each group's
// first and last X, which an aggregate over the group does not give. An index on X makes these
// lookups cheap.
std::string TDbQueries::RawBucketsSql(bool Part) const {
  const std::string src = Source(), x = QuoteIdentifier(FRowSource.XColumn);
  std::string inner = "SELECT " + PixelOf(x) + " AS b, min(" + x + ") AS xf, max(" + x + ") AS xl, count(*) AS cnt";
  std::string outer = "SELECT g.b, g.xf, g.xl, g.cnt";
  for (size_t c = 0; c < FRowSource.Columns.size(); ++c) {
    const std::string v = QuoteIdentifier(FRowSource.Columns[c]), j = std::to_string(c);
    inner += ", min(" + v + ") AS n_" + j + ", max(" + v + ") AS m_" + j + ", sum(" + v + ") AS s_" + j;
    const auto at = [&](const char* End) {
      // Several rows may share that X; LIMIT 1 keeps the sub-select to the single value it must
      // have.
      return "(SELECT " + v + " FROM " + src + " WHERE " + Where(x + " = g." + End) + " LIMIT 1)";
    };
    outer += ", " + at("xf") + ", " + at("xl") + ", g.n_" + j + ", g.m_" + j + ", g.s_" + j;
  }
  // The rows of the window, or of a part of it between parameters 6 and 7. Only one pair bounds X, so that an
  // engine scans the index over just that range; the window's end is named anyway (every parameter must be
  // used, so that each has a type).
  const std::string range = Part ? x + " >= " + XBound(6, true) + " AND " + x + " <= " + XBound(7, false) + " AND " +
                                       FConn.Param(2) + " IS NOT NULL"
                                 : x + " >= " + XBound(1, true) + " AND " + x + " <= " + XBound(2, false);
  inner += " FROM " + src + " WHERE " + Where(range) + " GROUP BY 1";
  return outer + " FROM (" + inner + ") AS g ORDER BY g.b";
}

// Groups one level's buckets by the pixel of their first X. First values come from the bucket
// starting at the group's lowest xf, last values from the one starting at its highest, which is
// why xfl is carried beside xl.
std::string TDbQueries::PyramidBucketsSql(int32_t Level) const {
  const std::string pyr = QuoteIdentifier(FPyramid.Table), level = "level = " + std::to_string(Level);
  std::string inner =
      "SELECT " + PixelOf("xf") + " AS b, min(xf) AS xf, max(xf) AS xfl, max(xl) AS xl, sum(cnt) AS cnt";
  std::string outer = "SELECT g.b, g.xf, g.xl, g.cnt";
  for (int32_t p : FPyramidColumn) {
    const std::string j = std::to_string(p);
    inner += ", min(n_" + j + ") AS n_" + j + ", max(m_" + j + ") AS m_" + j + ", sum(s_" + j + ") AS s_" + j;
    outer += ", (SELECT f_" + j + " FROM " + pyr + " WHERE " + level + " AND xf = g.xf LIMIT 1)";
    outer += ", (SELECT l_" + j + " FROM " + pyr + " WHERE " + level + " AND xf = g.xfl LIMIT 1)";
    outer += ", g.n_" + j + ", g.m_" + j + ", g.s_" + j;
  }
  // xf <= the window's end bounds the index range; xl <= it keeps out the bucket that reaches beyond.
  inner += " FROM " + pyr + " WHERE " + level + " AND xf >= " + FConn.Param(1) + " AND xf <= " + FConn.Param(2) +
           " AND xl <= " + FConn.Param(2) + " GROUP BY 1";
  return outer + " FROM (" + inner + ") AS g ORDER BY g.b";
}

void TDbQueries::AppendBuckets(const std::string& Sql, const std::vector<double>& Params, TDbWindowAnswer& A) {
  A.Statements.push_back(Sql);
  // Cells are taken by position, so the order of the select lists in both bucket statements must
  // match the reading below.
  const TDbRows r = FConn.Query(Sql, Params);
  const int32_t n = static_cast<int32_t>(FRowSource.Columns.size());
  for (int32_t i = 0; i < r.Count(); ++i) {
    TDbBucket b;
    b.Pixel = static_cast<int64_t>(r.At(i, 0));
    b.XFirst = r.At(i, 1);
    b.XLast = r.At(i, 2);
    b.Count = r.At(i, 3);
    for (int32_t c = 0; c < n; ++c) {
      const int32_t k = BucketHead + PerColumn * c;
      b.Columns.push_back({r.At(i, k), r.At(i, k + 1), r.At(i, k + 2), r.At(i, k + 3), r.At(i, k + 4)});
    }
    A.Buckets.push_back(std::move(b));
  }
}

void TDbQueries::RawBuckets(const TDbWindow& W, double Low, double High, TDbWindowAnswer& A) {
  // Written as a negation so that NaN is refused too. Window also relies on this: when the
  // pyramid's buckets reach a window end exactly, the gap there is empty and no statement runs.
  if (!(Low <= High)) return;
  // PixelOf divides by this range; 1 stands in for a window of no width, where X minus the low end
  // is 0 for its rows anyway.
  const double range = W.High > W.Low ? W.High - W.Low : 1;
  // Parameters 1 to 5 map X to the window's pixels in every case.
  if (Low == W.Low && High == W.High)
    AppendBuckets(RawBucketsSql(false), {W.Low, W.High, W.Start, range, W.Span}, A);
  else
    AppendBuckets(RawBucketsSql(true), {W.Low, W.High, W.Start, range, W.Span, Low, High}, A);
}

TDbRow TDbQueries::Neighbour(bool Before, double X, TDbWindowAnswer& A) {
  const std::string x = QuoteIdentifier(FRowSource.XColumn);
  std::string sql = "SELECT " + x;
  for (const std::string& c : FRowSource.Columns) sql += ", " + QuoteIdentifier(c);
  // Sorted away from the window, the first row is the nearest one outside it. The comparison is
  // strict because a row exactly on the window's end already belongs to a bucket.
  sql += " FROM " + Source() + " WHERE " + Where(x + (Before ? " < " : " > ") + XBound(1, Before)) + " ORDER BY " + x +
         (Before ? " DESC" : "") + " LIMIT 1";
  A.Statements.push_back(sql);
  const TDbRows r = FConn.Query(sql, {X});
  TDbRow row;
  if (r.Count() < 1) return row;
  row.Present = true;
  row.X = r.At(0, 0);
  for (int32_t c = 1; c < r.Columns; ++c) row.Values.push_back(r.At(0, c));
  return row;
}

// Estimates the window's row count from row numbers stored at the base level, without counting
// rows, and answers -1 when the rows themselves should be read. Only buckets that start inside the
// window shape the estimate, so it can be off by about a bucket at each end.
int32_t TDbQueries::ChooseLevel(const TDbWindow& W, TDbWindowAnswer& A) {
  if (!FPyramid.Present) return -1;
  const std::string pyr = QuoteIdentifier(FPyramid.Table), base = "level = " + std::to_string(FPyramid.BaseLevel);
  const std::string lo =
      "SELECT r0 FROM " + pyr + " WHERE " + base + " AND xf >= " + FConn.Param(1) + " ORDER BY xf LIMIT 1";
  const std::string hi =
      "SELECT r0 + cnt FROM " + pyr + " WHERE " + base + " AND xf <= " + FConn.Param(1) + " ORDER BY xf DESC LIMIT 1";
  A.Statements.push_back(lo);
  A.Statements.push_back(hi);
  const TDbRows a = FConn.Query(lo, {W.Low}), b = FConn.Query(hi, {W.High});
  if (a.Count() != 1 || b.Count() != 1) return -1;
  const double rows = b.At(0, 0) - a.At(0, 0);
  const double need = static_cast<double>(BucketsPerPixel) * std::max(1, W.Pixels());
  // For 800 pixels, 3200 buckets are needed, so below 3200 * 64 = 204800 rows even the finest
  // level is too coarse.
  if (!(rows >= need * std::ldexp(1.0, FPyramid.BaseLevel))) return -1;
  // Rounding down keeps at least the needed number of buckets: 1000000 rows / 3200 = 312.5, whose
  // logarithm is 8.29, so level 8 with 256 rows per bucket gives about 3906 buckets.
  const int32_t level = static_cast<int32_t>(std::floor(std::log2(rows / need)));
  return std::clamp(level, FPyramid.BaseLevel, FPyramid.TopLevel);
}

TDbWindowAnswer TDbQueries::Window(const TDbWindow& W) {
  const auto start = std::chrono::steady_clock::now();
  TDbWindowAnswer a;
  // An unusable window gives an empty answer without touching the database.
  if (!(W.Low <= W.High) || W.Pixels() == 0) return a;
  a.Level = ChooseLevel(W, a);
  if (a.Level < 0) {
    RawBuckets(W, W.Low, W.High, a);
  } else {
    const double range = W.High > W.Low ? W.High - W.Low : 1;
    AppendBuckets(PyramidBucketsSql(a.Level), {W.Low, W.High, W.Start, range, W.Span}, a);
    // No bucket lies wholly inside the window, so there is no middle to complete and the rows
    // answer alone.
    if (a.Buckets.empty()) {
      RawBuckets(W, W.Low, W.High, a);
    } else {
      // The buckets that reach over the window's ends are left out of the pyramid's answer: the rows between
      // the window's ends and the buckets inside come from the table.
      double first = a.Buckets.front().XFirst, last = a.Buckets.front().XLast;
      // Buckets are in pixel order, which runs against X when the span is negative, so the
      // outermost X values are sought over all of them.
      for (const TDbBucket& b : a.Buckets) {
        first = std::min(first, b.XFirst);
        last = std::max(last, b.XLast);
      }
      const double inf = std::numeric_limits<double>::infinity();
      // The range stops at the next double below the first bucket, so that rows already counted in
      // it are not added again; the other end is treated alike.
      RawBuckets(W, W.Low, std::nextafter(first, -inf), a);
      RawBuckets(W, std::nextafter(last, inf), W.High, a);
      MergeBuckets(a.Buckets);
      // A bucket that reaches into the next pixel column counts for the column of its first row: its last
      // row is drawn at that column's end, not beyond it.
      if (W.Span != 0)
        for (TDbBucket& b : a.Buckets) {
          // A pixel reaches half a column to each side of its centre. With low 0, start 0, range
          // 1000 and span 100, pixel 5 ends at 5.49 * 10 = 54.9, so a bucket whose last row is at
          // 58 is drawn to 54.9.
          const double end = W.Low + (static_cast<double>(b.Pixel) + 0.49 - W.Start) / W.Span * range;
          if (b.XLast > end) b.XLast = std::max(b.XFirst, end);
        }
    }
  }
  a.Before = Neighbour(true, W.Low, a);
  a.After = Neighbour(false, W.High, a);
  a.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return a;
}

// Replaces the table's pyramid in one transaction: the finest level from the rows, each coarser
// one from the level below, then the tables that describe it. It needs a writable connection with
// no transaction open.
TDbPyramid BuildPyramid(TDbConnection& Connection, const TDbRowSource& RowSource) {
  if (RowSource.Table.empty()) throw EDatabaseError("a pyramid is built for a table, not a query");
  if (!RowSource.Filter.empty()) throw EDatabaseError("a pyramid is built for the whole table, without a filter");
  TDbQueries queries(Connection, RowSource);
  // Wrong names raise here, before the existing pyramid is dropped.
  queries.Check();
  const std::string pyrName = PyramidName(RowSource.Table, "");
  const std::string pyr = QuoteIdentifier(pyrName), info = QuoteIdentifier(PyramidName(RowSource.Table, "_info"));
  const std::string columns = QuoteIdentifier(PyramidName(RowSource.Table, "_columns"));
  const std::string x = QuoteIdentifier(RowSource.XColumn), real = Connection.RealType();
  const size_t n = RowSource.Columns.size();

  Connection.Execute("BEGIN");
  try {
    Connection.Execute("DROP TABLE IF EXISTS " + pyr + "; DROP TABLE IF EXISTS " + info + "; DROP TABLE IF EXISTS " +
                       columns);
    std::string create =
        "CREATE TABLE " + pyr + " (level INTEGER NOT NULL, xf " + real + ", xl " + real + ", r0 BIGINT, cnt BIGINT";
    for (size_t c = 0; c < n; ++c) {
      const std::string j = std::to_string(c);
      for (const char* p : {"f_", "l_", "n_", "m_", "s_"}) create += ", " + std::string(p) + j + " " + real;
    }
    Connection.Execute(create + ")");

    std::string notNull = x + " IS NOT NULL";
    for (const std::string& c : RowSource.Columns) notNull += " AND " + QuoteIdentifier(c) + " IS NOT NULL";
    const TDbRows count =
        Connection.Query("SELECT count(*) FROM " + QuoteIdentifier(RowSource.Table) + " WHERE " + notNull);
    const int64_t rows = static_cast<int64_t>(count.At(0, 0));
    // The last bucket is usually not full, so its last value is found by the number of the table's
    // last row.
    const std::string last = std::to_string(rows - 1);

    // The finest level from the rows, numbered in X order.
    const std::string size = std::to_string(int64_t(1) << PyramidBaseLevel);
    std::string select =
        "SELECT " + std::to_string(PyramidBaseLevel) + ", min(" + x + "), max(" + x + "), min(rn), count(*)";
    std::string numbered = "SELECT " + x;
    for (size_t c = 0; c < n; ++c) {
      const std::string v = QuoteIdentifier(RowSource.Columns[c]);
      numbered += ", " + v;
      // The CASE is NULL for every row but one and max skips NULL, so it yields that single row's
      // value, not a maximum. With 64 rows per bucket, rows 0, 64 and 128 give first values and
      // rows 63 and 127 last ones.
      select += ", max(CASE WHEN rn % " + size + " = 0 THEN " + v + " END)";
      select += ", max(CASE WHEN rn % " + size + " = " + size + " - 1 OR rn = " + last + " THEN " + v + " END)";
      select += ", min(" + v + "), max(" + v + "), sum(" + v + ")";
    }
    numbered += ", ROW_NUMBER() OVER (ORDER BY " + x + ") - 1 AS rn FROM " + QuoteIdentifier(RowSource.Table) +
                " WHERE " + notNull;
    Connection.Execute("INSERT INTO " + pyr + " " + select + " FROM (" + numbered + ") AS r GROUP BY rn / " + size);

    // Each coarser level pairs the buckets of the one below.
    int32_t level = PyramidBaseLevel;
    // Halves until the top level is small enough: 1000000 rows give 15625 buckets at level 6, then
    // 7813, 3907, 1954 and 977, so level 10 is the top.
    for (double buckets = std::ceil(rows / std::ldexp(1.0, level)); buckets > PyramidTopBuckets && level < 40;
         buckets = std::ceil(buckets / 2)) {
      const std::string child = std::to_string(int64_t(1) << level), parent = std::to_string(int64_t(1) << (level + 1));
      std::string up = "SELECT " + std::to_string(level + 1) + ", min(xf), max(xl), min(r0), sum(cnt)";
      for (size_t c = 0; c < n; ++c) {
        const std::string j = std::to_string(c);
        // r0 divided by the child size numbers the children, and the even one is the earlier of a
        // pair. At child size 64, r0 = 128 is number 2 and starts a parent, while r0 = 192 is
        // number 3 and ends it.
        up += ", max(CASE WHEN (r0 / " + child + ") % 2 = 0 THEN f_" + j + " END)";
        // An odd number of children leaves the last parent without a second one; its last value is
        // then that of its only child.
        up += ", COALESCE(max(CASE WHEN (r0 / " + child + ") % 2 = 1 THEN l_" + j + " END), max(l_" + j + "))";
        up += ", min(n_" + j + "), max(m_" + j + "), sum(s_" + j + ")";
      }
      Connection.Execute("INSERT INTO " + pyr + " " + up + " FROM " + pyr + " WHERE level = " + std::to_string(level) +
                         " GROUP BY r0 / " + parent);
      ++level;
    }
    // An index is named without its schema (it lives in its table's).
    const std::string indexName = pyrName.substr(pyrName.rfind('.') == std::string::npos ? 0 : pyrName.rfind('.') + 1);
    // Bucket lookups fix the level and bound or order by xf, so the index has the two in this
    // order.
    Connection.Execute("CREATE INDEX " + QuoteIdentifier(indexName + "_xf") + " ON " + pyr + " (level, xf)");
    Connection.Execute("CREATE TABLE " + info + " (base_level INTEGER, top_level INTEGER, row_count " + real + ")");
    Connection.Execute("INSERT INTO " + info + " VALUES (" + std::to_string(PyramidBaseLevel) + ", " +
                       std::to_string(level) + ", " + std::to_string(rows) + ")");
    Connection.Execute("CREATE TABLE " + columns + " (name TEXT, position INTEGER)");
    Connection.Execute("INSERT INTO " + columns + " VALUES (" + Literal(RowSource.XColumn) + ", 0)");
    for (size_t c = 0; c < n; ++c)
      Connection.Execute("INSERT INTO " + columns + " VALUES (" + Literal(RowSource.Columns[c]) + ", " +
                         std::to_string(c + 1) + ")");
    Connection.Execute("COMMIT");
    // Statistics, so that the planner looks buckets up through the index.
    Connection.Execute("ANALYZE " + pyr);
  } catch (...) {
    // A failing rollback is swallowed so that the caller gets the error that stopped the build.
    try {
      Connection.Execute("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  // Reads the new tables back the way a source does, so the answer describes what a source will
  // find.
  TDbQueries found(Connection, RowSource);
  found.FindPyramid(true);
  return found.Pyramid();
}

}  // namespace qv
