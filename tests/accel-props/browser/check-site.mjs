// Opens the folder of pages that `accel-props summary --format html
// --output DIR` writes, from file:// URLs in headless Chromium, and follows
// its links as a reader would: from each kind of count on the index (a
// key's value and reason, an end, bad input, skipped by the walk) to its
// list, through the list's pages, to a machine's page, and back to the
// list and the summary; each count against the summary's JSON and the
// entries its list shows. On every page: no console error, no request
// outside the folder, no injected script run from a file name; on one page
// of each kind no serious or critical axe-core violation and no horizontal
// scrolling at 390 px. Screenshots at 1280x800, light and dark.
//
//   node check-site.mjs --program ACCEL_PROPS --root SOURCE_TREE --out DIR
//
// Chromium is the one on PATH, or the one that $CHROMIUM names.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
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
const out = path.resolve(options.out, "site");
// This script's own folder of the last run, made anew.
rmSync(out, { recursive: true, force: true });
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

// The profiles: the examples, 1,050 copies of one (lists of two pages), a
// bad profile, one whose file name is markup, and an entry the walk skips.
const INJECTED = "<img src=x onerror=\"window.__injected=1\">";
const input = path.join(out, "profiles");
mkdirSync(path.join(input, "examples"), { recursive: true });
mkdirSync(path.join(input, "copies"), { recursive: true });
for (const name of ["available-not-listed", "host-failure", "listed-not-enabled", "null-factory",
  "null-policies", "prefilled-map"]) {
  copyFileSync(path.join(root, "examples", `${name}.json`), path.join(input, "examples", `${name}.json`));
}
for (let i = 0; i < 1050; ++i) {
  copyFileSync(path.join(root, "examples", "null-factory.json"),
    path.join(input, "copies", `${String(i).padStart(4, "0")}.json`));
}
copyFileSync(path.join(root, "examples", "null-policies.json"), path.join(input, `${INJECTED}.json`));
writeFileSync(path.join(input, "bad.json"), "{\"implNames\": 7}");
symlinkSync("nowhere", path.join(input, "dangling.json"));

const site = path.join(out, "pages");
execFileSync(program, ["summary", "--format", "html", "--output", site, input], { cwd: root });
const want = JSON.parse(execFileSync(program, ["summary", "--format", "json", input],
  { cwd: root, maxBuffer: 1 << 28 }).toString("utf8"));
const siteUrl = pathToFileURL(site).href + "/";
const indexUrl = siteUrl + "index.html";

const problems = [];
const steps = [];
const problem = (journey, what) => problems.push(`${journey}: ${what}`);

// Follows the link `selector` (its first match) on `page`, checks that it
// leads to a page of the folder that loads, and returns the page's URL.
async function follow(page, journey, selector, label) {
  const link = page.locator(selector).first();
  if ((await link.count()) === 0) {
    problem(journey, `no link ${label} on ${page.url().slice(siteUrl.length)}`);
    return null;
  }
  const href = await link.getAttribute("href");
  const target = new URL(href, page.url()).href;
  await link.click();
  await page.waitForURL(target);
  await page.waitForLoadState("load");
  if (!target.startsWith(siteUrl)) problem(journey, `${label} leads out of the folder: ${href}`);
  if ((await page.locator("main h1").count()) !== 1) problem(journey, `${label}: ${href} shows no page`);
  steps.push(`${journey}: ${label} -> ${target.slice(siteUrl.length)}`);
  return target;
}

// A list from its count: its pages (each entry counted, the range line
// read) while there is a next page, then back to the first by "previous".
async function walkList(page, journey, count) {
  let entries = 0;
  let pages = 1;
  for (;;) {
    const here = await page.locator("main ol > li").count();
    const range = await page.locator("main p", { hasText: "machines " }).first().textContent();
    const expected = `machines ${(entries + 1).toLocaleString("en-US")}–${(entries + here).toLocaleString("en-US")} of ${count.toLocaleString("en-US")}`;
    if (!range.includes(expected)) problem(journey, `page ${pages} says "${range.trim()}", not "${expected}"`);
    entries += here;
    if ((await page.locator("a[rel=next]").count()) === 0) break;
    await follow(page, journey, "a[rel=next]", "next page");
    ++pages;
  }
  if (entries !== count) problem(journey, `the count ${count} lists ${entries} machines`);
  for (let p = pages; p > 1; --p) await follow(page, journey, "a[rel=prev]", "previous page");
  return pages;
}

async function quality(page, journey, shot) {
  if (await page.evaluate(() => window.__injected !== undefined)) problem(journey, "an injected script ran");
  await page.evaluate(axeSource);
  const axe = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  for (const v of axe.violations.filter((x) => x.impact === "serious" || x.impact === "critical")) {
    problem(journey, `axe ${v.impact}: ${v.id} (${v.nodes.length})`);
  }
  await page.setViewportSize({ width: 390, height: 844 });
  const narrow = await page.evaluate(() => document.documentElement.scrollWidth);
  if (narrow > 390) problem(journey, `${narrow} px wide at 390`);
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(out, `${shot}-1280x800-${scheme}.png`), fullPage: true });
  }
}

// One journey: index -> count -> its list -> a machine's page -> the list -> the summary.
async function journey(browser, j) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on("console", (m) => m.type() === "error" && problem(j.label, `console: ${m.text().slice(0, 160)}`));
  page.on("pageerror", (e) => problem(j.label, `page error: ${String(e).slice(0, 160)}`));
  page.on("request", (r) => !r.url().startsWith(siteUrl) && problem(j.label, `request: ${r.url().slice(0, 80)}`));
  await context.route("**/*", (route) => (route.request().url().startsWith(siteUrl) ? route.continue() : route.abort()));
  try {
    await page.goto(indexUrl, { waitUntil: "load" });
    if (j.label === "value-reason") await quality(page, "index", "index");
    const countLink = page.locator(j.count).first();
    const count = Number(await countLink.textContent());
    if (count !== j.want) problem(j.label, `the index counts ${count}, the JSON ${j.want}`);
    const list = await follow(page, j.label, j.count, "the count");
    if (!list) return;
    const pages = await walkList(page, j.label, count);
    if (j.pages && pages !== j.pages) problem(j.label, `${pages} list pages, expected ${j.pages}`);
    if (j.label === "value-reason") await quality(page, "list", "list");
    const file = (await page.locator("main ol > li code").first().textContent());
    await follow(page, j.label, "main ol > li a", "its first machine");
    const shown = await page.locator("main dd code").first().textContent();
    if (shown !== file) problem(j.label, `the list names ${file}, its page ${shown}`);
    await j.machine(page);
    await quality(page, `${j.label} page`, `machine-${j.label}`);
    await follow(page, j.label, `main p a[href*="lists/"]`, "its end's list");
    await follow(page, j.label, `main p a[href$="index.html"]`, "the summary");
    if (page.url() !== indexUrl) problem(j.label, `back at ${page.url()}, not the index`);
  } catch (error) {
    problem(j.label, String(error).split("\n")[0]);
  } finally {
    await context.close();
  }
}

const expectText = (selector, text) => async (page) => {
  const got = await page.locator(selector).first().textContent();
  if (!got || !got.includes(text)) problem(selector, `"${got}" does not hold "${text}"`);
};
// The first value and reason of a key counted over 1,000 times (the
// copies): its row in the key's table, whose rows go by value and code as
// the JSON's.
let firstKey, firstValue, firstCount, row;
for (const [key, values] of Object.entries(want.keys)) {
  let r = 0;
  for (const value of values) {
    for (const code of Object.values(value.codes)) {
      ++r;
      if (!firstKey && code.count > 1000) [firstKey, firstValue, firstCount, row] = [key, value, code.count, r];
    }
  }
}
const journeys = [
  { label: "value-reason", count: `section[data-key="${firstKey}"] tbody tr:nth-child(${row}) td.num a`,
    want: firstCount, pages: 2,
    machine: async (page) => {
      const row = page.locator("main table tbody tr", { has: page.locator(`th:text-is("${firstKey}")`) });
      const value = await row.locator("b").textContent();
      if (value !== firstValue.value) problem("value-reason", `the page shows ${firstKey} ${value}, the list ${firstValue.value}`);
    } },
  { label: "end", count: "table.ends tr:has(code:text-is('host-threw')) a", want: want.ends["host-threw"],
    machine: expectText("[role=alert] h2", "The host threw") },
  { label: "bad-input", count: "h2:has-text('Bad input') a", want: want.ends["bad-input"],
    machine: expectText("main h1", "Bad input") },
  { label: "skipped", count: "h2:has-text('Skipped by the directory walk') a", want: want.skipped.count,
    machine: expectText("main h1", "Skipped by the directory walk") },
];

const browser = await chromium.launch({ executablePath: findChromium(), headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking"] });
try {
  for (const j of journeys) await journey(browser, j);
} finally {
  await browser.close();
}
const lines = ["| Journey | Checks |", "|---|---|",
  ...journeys.map((j) => {
    const mine = problems.filter((p) => p.startsWith(j.label));
    return `| ${j.label} | ${mine.length === 0 ? "pass" : mine.join("; ")} |`;
  })];
const others = problems.filter((p) => !journeys.some((j) => p.startsWith(j.label)));
if (others.length > 0) lines.push(`| pages | ${others.join("; ")} |`);
writeFileSync(path.join(out, "report.md"), [...lines, "", ...steps.map((s) => `- ${s}`)].join("\n") + "\n");
console.log(lines.join("\n"));
const failed = problems.length === 0 ? 0 : 1;
writeFileSync(path.join(out, "tally"), `${failed} 1\n`);
process.exit(failed);
