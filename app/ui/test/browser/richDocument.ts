// A document that uses every block and inline kind the preview shows.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { UI_DIR } from "./harness";

type Node = { t: string; c?: unknown };
const str = (c: string): Node => ({ t: "Str", c });
const sp: Node = { t: "Space" };
const words = (text: string): Node[] => text.split(" ").flatMap((w, i) => (i === 0 ? [str(w)] : [sp, str(w)]));
const para = (...c: Node[]): Node => ({ t: "Para", c });
const plain = (...c: Node[]): Node => ({ t: "Plain", c });
const attr = (classes: string[] = []) => ["", classes, []];
const header = (level: number, text: string): Node => ({ t: "Header", c: [level, attr(), words(text)] });
const math = (type: string, tex: string): Node => ({ t: "Math", c: [{ t: type }, tex] });
const link = (text: string, url: string): Node => ({ t: "Link", c: [attr(), words(text), [url, ""]] });
const note = (text: string): Node => ({ t: "Note", c: [para(...words(text))] });

const icon = `data:image/png;base64,${readFileSync(join(UI_DIR, "public/icon.png")).toString("base64")}`;

export const REMOTE_IMAGE = "HTTPS://images.example.org/remote.png";

export const richDocument = {
  "pandoc-api-version": [1, 20],
  meta: {},
  blocks: [
    { t: "RawBlock", c: ["yaml", "title: A rich document\nauthor: Tavlore"] },
    header(1, "A rich document"),
    para(
      ...words("Plain text with"),
      sp,
      { t: "Emph", c: words("emphasis") },
      str(","),
      sp,
      { t: "Strong", c: words("strong text") },
      str(","),
      sp,
      { t: "Strikeout", c: words("struck") },
      str(","),
      sp,
      str("x"),
      { t: "Superscript", c: [str("2")] },
      sp,
      str("H"),
      { t: "Subscript", c: [str("2")] },
      str("O,"),
      sp,
      { t: "SmallCaps", c: words("small caps") },
      str(","),
      sp,
      { t: "Quoted", c: [{ t: "DoubleQuote" }, words("quoted")] },
      sp,
      { t: "Cite", c: [[{ citationId: "doe2020" }], [str("(Doe"), sp, str("2020)")]] },
      sp,
      { t: "Code", c: [attr(), "inline code"] },
      { t: "SoftBreak" },
      ...words("and a"),
      sp,
      link("web link", "https://example.org/page"),
      str(","),
      sp,
      link("mail link", "mailto:someone@example.org"),
      str("."),
      note("The first note, with a formula is not here."),
      { t: "LineBreak" },
      ...words("Inline math"),
      sp,
      math("InlineMath", "e^{i\\pi} + 1 = 0"),
      sp,
      ...words("and a bad formula"),
      sp,
      math("InlineMath", "\\frac{a"),
      sp,
      ...words("and a formula link"),
      sp,
      math("InlineMath", "\\href{https://example.org/formula}{x^2}"),
      str("."),
      { t: "RawInline", c: ["html", "<span>raw</span>"] },
    ),
    para(math("DisplayMath", "\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}")),
    header(2, "Lists"),
    {
      t: "BulletList",
      c: [
        [plain(str("\u2612"), sp, ...words("a done task"))],
        [plain(str("\u2610"), sp, ...words("an open task"))],
        [plain(...words("an ordinary item")), { t: "BulletList", c: [[plain(...words("nested item"))]] }],
      ],
    },
    { t: "OrderedList", c: [[3, { t: "Decimal" }, { t: "Period" }], [[plain(...words("third"))], [plain(...words("fourth"))]]] },
    {
      t: "DefinitionList",
      c: [
        [words("Term one"), [[plain(...words("Its definition."))]]],
        [words("Term two"), [[plain(...words("Another definition."))]]],
      ],
    },
    header(3, "Table, code and quotation"),
    {
      t: "Table",
      c: [
        [...words("A table caption"), note("A note in the caption.")],
        [{ t: "AlignLeft" }, { t: "AlignCenter" }, { t: "AlignRight" }],
        [0, 0, 0],
        [[plain(str("Left"))], [plain(str("Centre"))], [plain(str("Right"))]],
        [
          [[plain(str("a"))], [plain(math("InlineMath", "y"))], [plain({ t: "Strong", c: [str("b")] })]],
          [[plain(str("c"))], [plain(str("d"))], [plain(str("e"))]],
        ],
      ],
    },
    { t: "CodeBlock", c: [attr(["cpp"]), "int main() {\n  return 0; // a long line that must scroll sideways rather than wrap inside the grey box of the page\n}"] },
    { t: "RawBlock", c: ["html", "<div onclick=\"alert(1)\">raw html</div>"] },
    { t: "BlockQuote", c: [para(...words("A quotation")), { t: "BlockQuote", c: [para(...words("nested deeper"))] }] },
    { t: "HorizontalRule" },
    { t: "LineBlock", c: [words("A line block"), words("keeps its lines")] },
    header(4, "Images"),
    para({ t: "Image", c: [attr(), words("The icon"), [icon, "The application icon"]] }),
    para(...words("A remote image:"), sp, { t: "Image", c: [attr(), words("Remote"), [REMOTE_IMAGE, ""]] }),
    header(5, "Right to left"),
    { t: "Div", c: [attr(["rtl-section"]), [para(...words("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"))]] },
    { t: "BlockQuote", c: [para(...words("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"))] },
    { t: "BulletList", c: [[plain(str("English"))], [plain(...words("\u05E2\u05D1\u05E8\u05D9\u05EA"))]] },
    header(6, "The end"),
    para(...words("A last paragraph with a note."), note("The last note.")),
    { t: "Null" },
  ],
};
