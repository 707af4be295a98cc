// Comparison of duty sums and the summand helpers it rests on.
#include <algorithm>
#include <cstring>

#include "agr_internal.h"

namespace vask {
namespace {

// Partial results r combined with a new result n: opposite directions make
// the sums not comparable (2), which nothing undoes.
int Combine(int r, int n) {
  if (r == 2 || n == 2) return 2;
  if (n == 0) return r;
  if (r == -n) return 2;
  return n;
}

// Totals per unit (or levy code) of one sum; repeated codes add up.
struct CodeTotals {
  int n = 0;
  unsigned char code[4];
  double total[4];
  void Add(unsigned char c, double v) {
    for (int i = 0; i < n; ++i)
      if (code[i] == c) {
        total[i] += v;
        return;
      }
    code[n] = c;
    total[n++] = v;
  }
  double Get(unsigned char c) const {
    for (int i = 0; i < n; ++i)
      if (code[i] == c) return total[i];
    return 0;
  }
};

// Compares two sets of totals over the union of their codes in code order,
// a missing code counting as 0.
int CompareTotals(const CodeTotals& a, const CodeTotals& b, int r) {
  unsigned char all[8];
  int n = 0;
  for (int i = 0; i < a.n; ++i) all[n++] = a.code[i];
  for (int i = 0; i < b.n; ++i)
    if (std::find(all, all + n, b.code[i]) == all + n) all[n++] = b.code[i];
  for (int i = 1; i < n; ++i)  // insertion sort: at most 8 codes
    for (int k = i; k > 0 && all[k - 1] > all[k]; --k) std::swap(all[k - 1], all[k]);
  for (int i = 0; i < n && r != 2; ++i) r = Combine(r, CompareValues(a.Get(all[i]), b.Get(all[i])));
  return r;
}

int Count(const ASum* s) {
  return std::min<int>(s->count, 4);
}

int Compare(const ASum* a, const ASum* b, bool levies) {
  double pa = 0, pb = 0;
  CodeTotals ua, ub, la, lb;
  for (int i = 0; i < Count(a); ++i) {
    const ASummand& s = a->summand[i];
    if (s.kind == 0) pa += SummandValue(s);
    if (s.kind == 2) ua.Add(s.unit, SummandValue(s));
    if (s.kind == 1) la.Add(s.unit, s.qualifier[0] ? 1 : 2);
  }
  for (int i = 0; i < Count(b); ++i) {
    const ASummand& s = b->summand[i];
    if (s.kind == 0) pb += SummandValue(s);
    if (s.kind == 2) ub.Add(s.unit, SummandValue(s));
    if (s.kind == 1) lb.Add(s.unit, s.qualifier[0] ? 1 : 2);
  }
  int r = Combine(0, CompareValues(pa, pb));
  r = CompareTotals(ua, ub, r);
  if (levies) r = CompareTotals(la, lb, r);
  return r;
}

}  // namespace

int CompareValues(double x, double y) {
  constexpr double kTolerance = 1.0 / 4503599627370496.0;  // 2^-52
  double d = x - y;
  if (d < kTolerance && d > -kTolerance) return 0;
  return d > 0 ? 1 : -1;
}

double SummandValue(const ASummand& s) {
  // Digits are summed as integers and scaled once, so the value does not
  // depend on the process locale and is the nearest double to the text.
  double whole = 0, frac = 0, scale = 1;
  bool point = false;
  for (std::size_t i = 0; i < sizeof s.number && s.number[i]; ++i) {
    char c = s.number[i];
    if ((c == ',' || c == '.') && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point) {
        frac = frac * 10 + (c - '0');
        scale *= 10;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else {
      break;
    }
  }
  return whole + frac / scale;
}

bool SumIsZero(const ASum& s) {
  return s.count == 1 && s.summand[0].kind == 0 && std::strcmp(s.summand[0].number, "0") == 0;
}

void SetSumZero(ASum& s) {
  std::memset(&s, 0, sizeof s);
  s.count = 1;
  s.summand[0].number[0] = '0';
}

int CompareASumNoLevy(const ASum* a, const ASum* b) {
  return Compare(a, b, false);
}

}  // namespace vask

extern "C" int CompareASum(ASum* a, ASum* b) {
  return vask::Compare(a, b, true);
}
