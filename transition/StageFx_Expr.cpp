// The small expression language the effect tables are written in, compiled once into a postfix code
// and evaluated per frame.
#include <cctype>
#include <stdexcept>
#include <string>

#include "transition/StageFx_Detail.h"

namespace stagefx {

namespace {

// Recursive-descent parser that writes postfix code into Out as it reads. Expression handles + and
// -, Term handles "/", Factor handles a constant with an optional adjacent multiplicand, and Atom
// handles brackets, names and functions, so "/" binds tighter than + and -. For example,
// "9(W-X)/5" becomes 9, W, X, sub, mul, 5, div.
struct TParser {
    std::string_view Text;
    size_t Pos = 0;
    TExpr Out;

    // Errors surface as std::logic_error carrying the whole expression text, so a bad table entry
    // throws wherever it is parsed.
    [[noreturn]] void Fail(const char* what) const {
        throw std::logic_error("effect expression \"" + std::string(Text) + "\": " + what);
    }
    // Only spaces are skipped; a tab reaches Atom and fails as "operand expected".
    void SkipBlanks() {
        while (Pos < Text.size() && Text[Pos] == ' ')
            ++Pos;
    }
    char Peek() {
        SkipBlanks();
        return Pos < Text.size() ? Text[Pos] : '\0';
    }
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected character");
        ++Pos;
    }
    void Emit(TExpr::TOp op, int32_t arg = 0) { Out.Code.push_back({op, arg}); }

    std::string Word() {
        size_t start = Pos;
        while (Pos < Text.size() && std::isalpha(static_cast<unsigned char>(Text[Pos])))
            ++Pos;
        return std::string(Text.substr(start, Pos - start));
    }
    // Reads unsigned digits only; a minus sign is handled by Expression as negation.
    int32_t Number() {
        int32_t n = 0;
        while (Pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Pos])))
            n = n * 10 + (Text[Pos++] - '0');
        return n;
    }

    // Both arguments are emitted before the operator, so Eval pops the second as b and keeps the
    // first as a; roll(x, w) becomes RollWidth(x, w).
    void Function(TExpr::TOp op) {
        Expect('(');
        Expression();
        Expect(',');
        Expression();
        Expect(')');
        Emit(op);
    }

    void Atom() {
        char c = Peek();
        if (c == '(') {
            ++Pos;
            Expression();
            Expect(')');
            return;
        }
        // Names are matched case-sensitively, so "w" or "Cx" fail as "unknown name".
        if (!std::isalpha(static_cast<unsigned char>(c))) Fail("operand expected");
        std::string w = Word();
        static const struct {
            const char* Name;
            TVar Var;
        } vars[] = {{"W", vW}, {"H", vH}, {"X", vX}, {"Y", vY}, {"S", vS}, {"cx", vCx}, {"cy", vCy}};
        for (const auto& v : vars)
            if (w == v.Name) return Emit(TExpr::opVar, v.Var);
        if (w == "min") return Function(TExpr::opMin);
        if (w == "max") return Function(TExpr::opMax);
        if (w == "roll") return Function(TExpr::opRoll);
        Fail("unknown name");
    }

    // A number, optionally followed directly by an operand it multiplies ("2W", "9(W-X)").
    void Factor() {
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) return Atom();
        Emit(TExpr::opConst, Number());
        // The next character is read without SkipBlanks, so the multiplicand must touch the
        // number: "2W" multiplies, but "2 W" leaves "W" unread and Parse fails with "trailing
        // characters".
        char c = Pos < Text.size() ? Text[Pos] : '\0';
        if (c == '(' || std::isalpha(static_cast<unsigned char>(c))) {
            Atom();
            Emit(TExpr::opMul);
        }
    }

    void Term() {
        Factor();
        while (Peek() == '/') {
            ++Pos;
            Factor();
            Emit(TExpr::opDiv);
        }
    }

    void Expression() {
        // A leading minus negates only the first term: "-W/2+X" evaluates as (-(W/2)) + X.
        bool negate = Peek() == '-';
        if (negate) ++Pos;
        Term();
        if (negate) Emit(TExpr::opNeg);
        for (char c = Peek(); c == '+' || c == '-'; c = Peek()) {
            ++Pos;
            Term();
            Emit(c == '+' ? TExpr::opAdd : TExpr::opSub);
        }
    }
};

} // namespace

TExpr TExpr::Parse(std::string_view text) {
    TParser p{text};
    p.Expression();
    // The whole text must be consumed; an empty text already fails inside Atom as "operand
    // expected".
    if (p.Peek() != '\0') p.Fail("trailing characters");
    return std::move(p.Out);
}

// Stack machine: constants and variables push, opNeg rewrites the top in place, and each binary
// operator pops b and folds it into the new top a. A well-formed program leaves exactly one value,
// in stack[0].
int32_t TExpr::Eval(const TVars& vars) const {
    int32_t stack[16];
    int n = 0;
    for (const TCode& c : Code) {
        switch (c.Op) {
        case opConst:
            stack[n++] = c.Arg;
            continue;
        case opVar:
            stack[n++] = vars.v[c.Arg];
            continue;
        case opNeg:
            stack[n - 1] = -stack[n - 1];
            continue;
        default:
            break;
        }
        int32_t b = stack[--n];
        int32_t& a = stack[n - 1];
        switch (c.Op) {
        case opAdd:
            a += b;
            break;
        case opSub:
            a -= b;
            break;
        case opMul:
            a *= b;
            break;
        case opDiv:
            // Division by zero yields 0 instead of trapping; otherwise C++ truncates toward zero,
            // so -7/2 gives -3.
            a = b == 0 ? 0 : a / b;
            break;
        case opMin:
            a = a < b ? a : b;
            break;
        case opMax:
            a = a > b ? a : b;
            break;
        case opRoll:
            a = RollWidth(a, b);
            break;
        default:
            break;
        }
    }
    return stack[0];
}

std::vector<TExpr> ParseList(std::string_view text) {
    std::vector<TExpr> list;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A virtual comma after the last character ends the final item. Bracket depth keeps the
        // commas of "min(W, H)" inside one item. An empty item such as in "a,,b" throws from
        // Parse.
        char c = i < text.size() ? text[i] : ',';
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c != ',' || depth > 0) continue;
        list.push_back(TExpr::Parse(text.substr(start, i - start)));
        start = i + 1;
    }
    return list;
}

std::vector<TPoint> EvalPoints(const std::vector<TExpr>& list, const TVars& vars) {
    // Items pair up as (x, y); with an odd count the last item is dropped.
    std::vector<TPoint> points(list.size() / 2);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {list[2 * i].Eval(vars), list[2 * i + 1].Eval(vars)};
    return points;
}

TRect EvalRect(const std::vector<TExpr>& list, const TVars& vars) {
    // Needs at least four items: Left, Top, Right, Bottom in that order.
    return {list[0].Eval(vars), list[1].Eval(vars), list[2].Eval(vars), list[3].Eval(vars)};
}

std::string Transposed(std::string_view text) {
    std::string out(text);
    // Only the upper-case letters are swapped, so min, max, roll, cx and cy stay unchanged.
    for (char& c : out) {
        switch (c) {
        case 'W':
            c = 'H';
            break;
        case 'H':
            c = 'W';
            break;
        case 'X':
            c = 'Y';
            break;
        case 'Y':
            c = 'X';
            break;
        default:
            break;
        }
    }
    return out;
}

int32_t RollWidth(int32_t x, int32_t w) {
    // For w = 100, x = 10 gives 5, x = 50 gives 10 and x = 90 gives 5. The fold grows up to w/10
    // near the start, holds there, and shrinks near the end; at x = 20 both rules meet at 10.
    if (x < w / 5) return x / 2;
    if (w - x < w / 5) return (w - x) / 2;
    return w / 10;
}

} // namespace stagefx
