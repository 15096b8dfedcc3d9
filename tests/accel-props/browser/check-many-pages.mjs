// Opens the pages of accel-props summary and diff in headless Chromium and
// checks them against the same command's JSON: each key's bar split as the
// summary's counts (one rect per value and code, widths in proportion), the
// diff's keys and sides; of the diff of two sets, each key's transitions as
// its rows and both sides' bars split as their shares; no console error, no request beyond the page, no
// injected script run from a file name, no serious or critical axe-core
// violation, no horizontal scrolling at 390 px.
//
//   node check-many-pages.mjs --program ACCEL_PROPS --root SOURCE_TREE --out DIR
//
// Chromium is the one on PATH, or the one that $CHROMIUM names.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const axeSource = require("axe-core").source;

const options = {};
for (let i = 2; i < process.argv.length; i += 2) {
  options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
}
const program = path.resolve(options.program);
const root = path.resolve(options.root);
const out = path.resolve(options.out, "many");
mkdirSync(out, { recursive: true });

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      if (existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  throw new Error("no chromium on PATH; set CHROMIUM to the browser's path");
}

// accel-props' standard output; statuses 0 and 1 (the diff's "differ") are results.
function run(args) {
  try {
    return execFileSync(program, args, { cwd: root, maxBuffer: 1 << 28 });
  } catch (error) {
    if (error.status === 1) return error.stdout;
    throw error;
  }
}

// A folder of the examples and one profile whose file name is markup.
const INJECTED = "<img src=x onerror=\"window.__injected=1\">";
const folder = path.join(out, "profiles");
mkdirSync(folder, { recursive: true });
for (const name of ["null-factory", "listed-not-enabled", "host-failure"]) {
  copyFileSync(path.join(root, "examples", `${name}.json`), path.join(folder, `${name}.json`));
}
copyFileSync(path.join(root, "examples", "null-policies.json"), path.join(folder, `${INJECTED}.json`));
writeFileSync(path.join(folder, "bad.json"), "{\"implNames\": 7}");
// Two sets: the examples, and a copy with one changed, one removed, one
// bad, one added and one whose file name is markup.
const sets = path.join(out, "sets");
mkdirSync(path.join(sets, "A"), { recursive: true });
mkdirSync(path.join(sets, "B"), { recursive: true });
for (const name of ["null-factory", "null-policies", "listed-not-enabled", "host-failure", "nothing-available"]) {
  copyFileSync(path.join(root, "examples", `${name}.json`), path.join(sets, "A", `${name}.json`));
}
copyFileSync(path.join(root, "examples", "null-factory.json"), path.join(sets, "A", `${INJECTED}.json`));
for (const name of ["null-factory", "host-failure", "nothing-available"]) {
  copyFileSync(path.join(root, "examples", `${name}.json`), path.join(sets, "B", `${name}.json`));
}
copyFileSync(path.join(root, "examples", "listed-not-enabled.json"), path.join(sets, "B", "null-policies.json"));
copyFileSync(path.join(root, "examples", "null-policies.json"), path.join(sets, "B", `${INJECTED}.json`));
writeFileSync(path.join(sets, "B", "listed-not-enabled.json"), "{\"implNames\": 7}");
copyFileSync(path.join(root, "examples", "null-factory.json"), path.join(sets, "B", "added.json"));

const cases = [
  { label: "summary-examples", args: ["summary", "examples"], kind: "summary" },
  { label: "summary-hostile", args: ["summary", folder], kind: "summary" },
  { label: "diff", args: ["diff", "examples/null-policies.json", "examples/listed-not-enabled.json"], kind: "diff" },
  { label: "diff-hostile", args: ["diff", path.join(folder, `${INJECTED}.json`), "examples/host-failure.json"], kind: "diff" },
  { label: "set-diff-hostile", args: ["diff", path.join(sets, "A"), path.join(sets, "B")], kind: "set-diff" },
  { label: "set-diff-equal", args: ["diff", "examples", "examples"], kind: "set-diff" },
];

// A bar's rects against a list of counts: one each, widths in proportion.
function checkBar(problems, what, rects, counts) {
  const total = counts.reduce((a, b) => a + b, 0);
  if (rects.map((r) => r.count).join() !== counts.join()) problems.push(`${what}: bar counts differ`);
  const widths = rects.reduce((a, r) => a + r.width, 0);
  if (total > 0 && widths !== 1000) problems.push(`${what}: the bar is ${widths} wide of 1000`);
  rects.forEach((r, i) => {
    if (Math.abs(r.width - (counts[i] * 1000) / total) > 1) problems.push(`${what}: rect ${i} out of proportion`);
  });
}

async function check(browser, c) {
  const problems = [];
  const file = path.join(out, `${c.label}.html`);
  writeFileSync(file, run([...c.args.slice(0, 1), "--format", "html", ...c.args.slice(1)]));
  const want = JSON.parse(run([...c.args.slice(0, 1), "--format", "json", ...c.args.slice(1)]).toString("utf8"));
  const url = pathToFileURL(file).href;
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const errors = [];
  const requests = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("request", (r) => r.url() !== url && requests.push(r.url()));
  await context.route("**/*", (route) => (route.request().url() === url ? route.continue() : route.abort()));
  await page.goto(url, { waitUntil: "load" });

  if (c.kind === "summary") {
    const bars = await page.$$eval("section[data-key]", (sections) => sections.map((s) => ({
      key: s.dataset.key,
      rects: [...s.querySelectorAll("svg rect")].map((r) => ({
        count: Number(r.dataset.count), width: Number(r.getAttribute("width")) })),
      rows: s.querySelectorAll("tbody tr").length,
    })));
    const keys = Object.keys(want.keys);
    if (bars.map((b) => b.key).join() !== keys.join()) problems.push(`keys ${bars.map((b) => b.key).join()}`);
    for (const bar of bars) {
      const counts = (want.keys[bar.key] ?? []).flatMap((v) => Object.values(v.codes).map((x) => x.count));
      const total = counts.reduce((a, b) => a + b, 0);
      if (bar.rects.map((r) => r.count).join() !== counts.join()) problems.push(`${bar.key}: bar counts differ`);
      if (bar.rows !== counts.length) problems.push(`${bar.key}: ${bar.rows} rows for ${counts.length} counts`);
      const widths = bar.rects.reduce((a, r) => a + r.width, 0);
      if (total > 0 && widths !== 1000) problems.push(`${bar.key}: the bar is ${widths} wide of 1000`);
      bar.rects.forEach((r, i) => {
        if (Math.abs(r.width - (counts[i] * 1000) / total) > 1) problems.push(`${bar.key}: rect ${i} out of proportion`);
      });
    }
  } else if (c.kind === "set-diff") {
    const changes = await page.$$eval("section[data-changes]", (sections) => sections.map((s) => ({
      key: s.dataset.changes,
      values: s.querySelectorAll("table[data-kind=value] tbody tr").length,
      reasons: s.querySelectorAll("table[data-kind=reason] tbody tr").length,
      counts: [...s.querySelectorAll("tbody tr td.num")].map((td) => Number(td.textContent)),
    })));
    const changedKeys = Object.keys(want.keys).filter((k) => want.keys[k].valueChanged.count + want.keys[k].reasonChanged.count > 0);
    if (changes.map((x) => x.key).join() !== changedKeys.join()) problems.push(`changed keys ${changes.map((x) => x.key).join()}`);
    for (const x of changes) {
      const k = want.keys[x.key];
      if (x.values !== k.valueChanged.transitions.length || x.reasons !== k.reasonChanged.transitions.length) {
        problems.push(`${x.key}: ${x.values}+${x.reasons} rows for ${k.valueChanged.transitions.length}+${k.reasonChanged.transitions.length} transitions`);
      }
      const counts = [...k.valueChanged.transitions, ...k.reasonChanged.transitions].map((t) => t.count);
      if (x.counts.join() !== counts.join()) problems.push(`${x.key}: the rows' counts differ`);
    }
    const shares = await page.$$eval("section[data-shares]", (sections) => sections.map((s) => {
      const rects = (side) => [...s.querySelectorAll(`svg[data-side=${side}] rect`)].map((r) => ({
        count: Number(r.dataset.count), width: Number(r.getAttribute("width")) }));
      return { key: s.dataset.shares, a: rects("a"), b: rects("b") };
    }));
    if (shares.map((x) => x.key).join() !== Object.keys(want.keys).join()) problems.push(`shares keys ${shares.map((x) => x.key).join()}`);
    for (const x of shares) {
      for (const side of ["a", "b"]) {
        const counts = want.shares[side].keys[x.key].flatMap((v) => Object.values(v.codes).map((y) => y.count));
        checkBar(problems, `${x.key} in ${side}`, x[side], counts);
      }
    }
    const only = await page.$$eval("section[data-only]", (s) => s.map((x) => [x.dataset.only, x.querySelectorAll("li").length]));
    const wantOnly = [["a", want.onlyA.files.length], ["b", want.onlyB.files.length]].filter((x) => x[1] > 0);
    if (JSON.stringify(only) !== JSON.stringify(wantOnly)) problems.push(`only lists ${JSON.stringify(only)}`);
  } else {
    const keys = await page.$$eval("section[data-key]", (s) => s.map((x) => x.dataset.key));
    if (keys.join() !== want.differing.map((d) => d.key).join()) problems.push(`diff keys ${keys.join()}`);
  }
  if (await page.evaluate(() => window.__injected !== undefined)) problems.push("an injected script ran");
  if (c.label.endsWith("hostile") && !(await page.evaluate((s) => document.body.textContent.includes(s), INJECTED))) {
    problems.push("the file name is not shown as its text");
  }
  await page.evaluate(axeSource);
  const axe = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  for (const v of axe.violations.filter((x) => x.impact === "serious" || x.impact === "critical")) {
    problems.push(`axe ${v.impact}: ${v.id} (${v.nodes.length})`);
  }
  await page.setViewportSize({ width: 390, height: 844 });
  const narrow = await page.evaluate(() => document.documentElement.scrollWidth);
  if (narrow > 390) problems.push(`${narrow} px wide at 390`);
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(out, `${c.label}-1280x800-${scheme}.png`), fullPage: true });
  }
  for (const r of requests) problems.push(`request: ${r.slice(0, 80)}`);
  for (const e of errors) problems.push(`console: ${e.slice(0, 160)}`);
  await context.close();
  return { label: c.label, problems };
}

const browser = await chromium.launch({ executablePath: findChromium(), headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking"] });
const results = [];
try {
  for (const c of cases) {
    try {
      results.push(await check(browser, c));
    } catch (error) {
      results.push({ label: c.label, problems: [String(error).split("\n")[0]] });
    }
  }
} finally {
  await browser.close();
}
const lines = ["| Page | Checks |", "|---|---|",
  ...results.map((r) => `| ${r.label} | ${r.problems.length === 0 ? "pass" : r.problems.join("; ")} |`)];
writeFileSync(path.join(out, "report.md"), lines.join("\n") + "\n");
console.log(lines.join("\n"));
const failed = results.filter((r) => r.problems.length > 0).length;
writeFileSync(path.join(out, "tally"), `${failed} ${results.length}\n`);
process.exit(failed === 0 ? 0 : 1);
