#pragma once
// The SQL of the database sources, for any engine (the dialect comes from the connection):
//
//   extent     the X range, the row count and each value column's range (from the pyramid's top level when
//              there is one, else one pass over the rows).
//   window     per pixel column of the visible X window: first and last X, row count, and for each value
//              column its first, last, lowest, highest value and sum (GROUP BY over the pixel of X, the first
//              and last values looked up by X); and the nearest row before and after the window, so that a
//              line leaves the plot towards them.
//   pyramid    the same aggregate over 2^k consecutive rows (in X order) per bucket, kept in the table
//              TABLE__qvpyramid for k = 6 up to a level of about a thousand buckets, with
//              TABLE__qvpyramid_info describing it. A coarse window is answered from the coarsest level that
//              still has four buckets per pixel column, its edges from the rows themselves.
//
// The pixel of an X is the one the chart's axis gives it: floor(Start + (X - Low) / Range * Span + 0.5).

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TDbConnection;

// What a source reads: a table or a query, the X column, the value columns, a filter.
struct TDbRowSource {
  std::string Table;
  std::string Query;
  std::string XColumn;
  std::vector<std::string> Columns;
  std::string Filter;
};

// The aggregate of one value column in one bucket.
struct TDbColumnAggregate {
  double First = 0, Last = 0, Min = 0, Max = 0, Sum = 0;
};

// One pixel column (or pyramid bucket).
struct TDbBucket {
  int64_t Pixel = 0;
  double XFirst = 0, XLast = 0, Count = 0;
  std::vector<TDbColumnAggregate> Columns;
};

// One row: X and the value columns.
struct TDbRow {
  bool Present = false;
  double X = 0;
  std::vector<double> Values;
};

// The window asked for and how it maps to pixels (the horizontal axis' snapshot for this draw).
struct TDbWindow {
  double Low = 0, High = 0;    // the X window
  double Start = 0, Span = 0;  // the pixel of Low before rounding, and the window's length in pixels
  int32_t Pixels() const noexcept;
};

struct TDbWindowAnswer {
  std::vector<TDbBucket> Buckets;  // by pixel
  TDbRow Before, After;            // the nearest rows outside the window
  int32_t Level = -1;              // the pyramid level used, -1 for the rows themselves
  std::vector<std::string> Statements;
  double Seconds = 0;  // the time the statements took
};

struct TDbExtent {
  double XMin = 0, XMax = 0, Rows = 0;
  std::vector<double> Min, Max;  // per value column
  bool FromPyramid = false;
};

// A pyramid kept for a table.
struct TDbPyramid {
  bool Present = false;
  std::string Table;  // the pyramid's own table
  int32_t BaseLevel = 0, TopLevel = 0;
  double Rows = 0;
  std::vector<std::string> Columns;  // the value columns it holds, in its order
};

class TDbQueries {
 public:
  TDbQueries(TDbConnection& Connection, TDbRowSource RowSource);

  const TDbRowSource& RowSource() const noexcept { return FRowSource; }
  // Raises EDatabaseError when the table, the query or a column cannot be read (no row is read).
  void Check();
  // The pyramid of the table that holds the X column and every value column; none for a query, a filter, or
  // when UsePyramid is false.
  void FindPyramid(bool UsePyramid);
  const TDbPyramid& Pyramid() const noexcept { return FPyramid; }
  TDbExtent Extent();
  TDbWindowAnswer Window(const TDbWindow& W);

 private:
  std::string Source() const;
  std::string Where(const std::string& Range) const;
  std::string PixelOf(const std::string& X) const;
  // Parameter Index as the bound of a comparison with X (Lower: X >= or X <).
  std::string XBound(int32_t Index, bool Lower) const;
  std::string RawBucketsSql(bool Part) const;
  std::string PyramidBucketsSql(int32_t Level) const;
  void RawBuckets(const TDbWindow& W, double Low, double High, TDbWindowAnswer& A);
  void AppendBuckets(const std::string& Sql, const std::vector<double>& Params, TDbWindowAnswer& A);
  TDbRow Neighbour(bool Before, double X, TDbWindowAnswer& A);
  int32_t ChooseLevel(const TDbWindow& W, TDbWindowAnswer& A);

  TDbConnection& FConn;
  TDbRowSource FRowSource;
  TDbPyramid FPyramid;
  bool FXInteger = false;  // X is an integer column the engine compares only with integers through its index
  std::vector<int32_t> FPyramidColumn;  // per value column, its index in the pyramid
};

// Builds (replacing one that exists) the pyramid of RowSource's table over the connection, which must be writable.
// Answers the pyramid built.
TDbPyramid BuildPyramid(TDbConnection& Connection, const TDbRowSource& RowSource);

}  // namespace qv
