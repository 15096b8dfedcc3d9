// Opens accel-props' HTML report of every example and of hostile profiles
// in headless Chromium and checks it against the program's other formats:
// no console error, no request beyond the page itself, the grid's values as
// the JSON map, each reason as --explain's, no injected script run, the
// copy button giving the --explain text, no serious or critical axe-core
// violation, and no horizontal scrolling at 390 px. Screenshots at
// 1280x800 and 390x844, light and dark, go to OUT/screenshots.
//
//   node check-pages.mjs --program ACCEL_PROPS --root SOURCE_TREE --out DIR
//        [--inputs DIR]          the large profiles that scripts/bad-inputs writes
//        [--docs DIR]            only the screenshots that the docs show
//
// Chromium is the one on PATH, or the one that $CHROMIUM names.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, statSync, writeFileSync } from "node:fs";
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
for (const required of ["program", "root", "out"]) {
  if (!options[required]) {
    console.error(`check-pages: --${required} is required`);
    process.exit(2);
  }
}
const program = path.resolve(options.program);
const root = path.resolve(options.root);
const out = path.resolve(options.out);
const pages = path.join(out, "pages");
const shots = path.join(out, "screenshots");
for (const dir of [pages, shots]) mkdirSync(dir, { recursive: true });

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH; set CHROMIUM to the browser's path");
}

// Runs the program through a shell, so that a profile's name may hold any
// byte; returns its standard output and status.
function accelProps(args, cwd = root) {
  const run = spawnSync("/bin/sh", ["-c", `"$0" ${args}`, program], {
    cwd,
    maxBuffer: 1 << 30,
    encoding: "buffer",
    timeout: 300000, // far beyond the 10 s that scripts/bad-inputs allows
  });
  if (run.error) throw new Error(`accel-props ${args}: ${run.error.message}`);
  return { stdout: run.stdout, status: run.status };
}

// The hostile profiles: markup, quotes, control characters and
// bidirectional overrides in every string a profile gives.
const INJECTED = "<script>window.__injected = 1<\/script>";
const hostile = "\u202Eevil\u202C \u2066iso\u2069 \u200B " + INJECTED +
  " </details></pre></td><img src=\"http://192.0.2.1/x.png\"> &amp; 'q' \"dq\" \u0000nul\u0007bel\u001b[31m";
function writeHostileProfiles(dir) {
  const name = "mfx" + hostile;
  const core = {
    implNames: { IM_HW: name, NVENC: "nvenc" + hostile, NVDEC: "nvdec", AMF: "\u202Eamf" },
    codecFactory: {
      decoderImplNames: [name, "nvdec"],
      encoderImplNames: ["nvenc" + hostile],
      decoders: { [name]: ["h264" + hostile, "hevc_mfx"], nvdec: ["h264_nvdec"] },
      encoders: { ["nvenc" + hostile]: ["h264_nvenc", "<b>bold</b>"] },
    },
    decoderPolicy: { disabled: { [name]: ["h264" + hostile] } },
  };
  const profiles = {
    "hostile-names": {
      description: "Names with markup " + hostile,
      ...core,
      params: { ["KEY" + hostile]: "value" + hostile, AMF_ENABLED: "</td>" },
    },
    "hostile-failure": {
      description: "A host failure whose message is markup " + hostile,
      ...core,
      failure: { op: "IPolicyEx::IsImplDisabled", message: "</pre>" + hostile + "\nline two" },
    },
    "long-description": { description: "n".repeat(150000), implNames: { IM_HW: "m".repeat(150000) } },
  };
  const written = [];
  for (const [label, profile] of Object.entries(profiles)) {
    const file = path.join(dir, `${label}.json`);
    writeFileSync(file, JSON.stringify(profile));
    written.push({ label, args: `'${file}'`, cwd: dir });
  }
  // A file name with a bidirectional override and a byte that is no UTF-8.
  execFileSync("/bin/sh", ["-c", `cp "$1" "$(printf 'name\\342\\200\\256lmth.\\377.json')"`, "sh",
    path.join(dir, "hostile-names.json")], { cwd: dir });
  written.push({ label: "hostile-file-name", args: "\"$(printf 'name\\342\\200\\256lmth.\\377.json')\"", cwd: dir });
  return written;
}

function cases() {
  const list = [{ label: "default", args: "", cwd: root }];
  const examples = path.join(root, "examples");
  for (const file of readdirSync(examples).filter((f) => f.endsWith(".json")).sort()) {
    list.push({ label: file.replace(/\.json$/, ""), args: `'examples/${file}'`, cwd: root });
  }
  const hostileDir = path.join(out, "inputs");
  mkdirSync(hostileDir, { recursive: true });
  list.push(...writeHostileProfiles(hostileDir));
  if (options.inputs) {
    for (const file of ["empty-entries.json", "long-name.json", "shared-name.json", "valid-50mb.json"]) {
      const full = path.join(path.resolve(options.inputs), file);
      list.push({ label: file.replace(/\.json$/, ""), args: `'${full}'`, cwd: root, size: statSync(full).size });
    }
  }
  return list;
}

// What the page must say, from the program's other formats.
function expectations(c) {
  const json = accelProps(`--format json --explain ${c.args}`, c.cwd);
  const text = accelProps(`--explain ${c.args}`, c.cwd);
  const report = JSON.parse(json.stdout.toString("utf8"));
  return { status: json.status, map: report.map, reasons: report.explanations, text: text.stdout.toString("utf8") };
}

const KEYS = ["IM_HW", "NVENC", "NVDEC", "AMF"].flatMap((p) => [`${p}_AVAILABLE`, `${p}_ENABLED`]);
const MB = 1000 * 1000;

async function check(browser, c, docs) {
  const html = accelProps(`--format html --trace ${c.args}`, c.cwd);
  const file = path.join(pages, `${c.label}.html`);
  writeFileSync(file, html.stdout);
  const url = pathToFileURL(file).href;
  const want = expectations(c);
  const problems = [];
  if (html.status !== want.status) problems.push(`status ${html.status}, JSON's ${want.status}`);
  if (c.size === undefined || c.size < MB) {
    if (html.stdout.length > 10 * MB) problems.push(`page of ${html.stdout.length} bytes, over 10 MB`);
  }

  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, colorScheme: "light" });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const page = await context.newPage();
  const consoleErrors = [];
  const requests = [];
  page.on("console", (m) => m.type() === "error" && consoleErrors.push(m.text()));
  page.on("pageerror", (e) => consoleErrors.push(String(e)));
  page.on("request", (r) => r.url() !== url && requests.push(r.url()));
  await context.route("**/*", (route) => (route.request().url() === url ? route.continue() : route.abort()));

  const started = Date.now();
  await page.goto(url, { waitUntil: "load", timeout: 120000 });
  const loadMs = Date.now() - started;

  let valuesOk = true;
  let reasonsOk = true;
  const cells = await page.$$eval("td[data-key]", (tds) =>
    tds.map((td) => ({
      key: td.dataset.key,
      value: td.querySelector(".value")?.textContent ?? null,
      reason: td.querySelector(".reason")?.textContent ?? null,
    })));
  if (cells.map((x) => x.key).sort().join() !== [...KEYS].sort().join()) {
    problems.push(`grid keys ${cells.map((x) => x.key).join()}`);
    valuesOk = reasonsOk = false;
  }
  for (const cell of cells) {
    const value = want.map[cell.key] ?? null;
    if (cell.value !== value) {
      valuesOk = false;
      problems.push(`${cell.key}: value ${JSON.stringify(cell.value)}, the map's ${JSON.stringify(value)}`);
    }
    if (cell.reason !== want.reasons[cell.key]) {
      reasonsOk = false;
      problems.push(`${cell.key}: reason differs from --explain's`);
    }
  }
  if (await page.evaluate(() => window.__injected !== undefined)) problems.push("an injected script ran");
  if (c.label.startsWith("hostile") && !(await page.evaluate((s) => document.body.textContent.includes(s), INJECTED))) {
    problems.push("the injected script is not shown as its text");
  }
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  if (width > 1280) problems.push(`${width} px wide at 1280`);

  await page.click("#copy");
  await page.waitForFunction(() => document.getElementById("copy-status").textContent !== "", null,
    { timeout: 10000 });
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  const copyOk = copied === want.text;
  if (!copyOk) problems.push(`copied ${copied.length} characters, not --explain's ${want.text.length}`);

  await page.evaluate(axeSource);
  const axe = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  const serious = axe.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
  for (const v of serious) problems.push(`axe ${v.impact}: ${v.id} (${v.nodes.length})`);

  for (const [w, h] of [[1280, 800], [390, 844]]) {
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.setViewportSize({ width: w, height: h });
      if (w === 390) {
        const narrow = await page.evaluate(() => document.documentElement.scrollWidth);
        if (narrow > 390 && scheme === "light") problems.push(`${narrow} px wide at 390`);
      }
      if (!docs) await page.screenshot({ path: path.join(shots, `${c.label}-${w}x${h}-${scheme}.png`) });
    }
  }
  if (docs && docs.has(c.label)) {
    await page.evaluate(() => { document.getElementById("copy-status").textContent = ""; });
    await page.emulateMedia({ colorScheme: "light" });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: path.join(docs.dir, docs.get(c.label)), fullPage: true });
  }
  for (const r of requests) problems.push(`request: ${r.slice(0, 80)}`);
  for (const e of consoleErrors) problems.push(`console: ${e.slice(0, 160)}`);
  await context.close();
  return {
    label: c.label, status: html.status, values: valuesOk, reasons: reasonsOk, copy: copyOk,
    consoleErrors: consoleErrors.length, requests: requests.length, serious: serious.length,
    minor: axe.violations.length - serious.length, bytes: html.stdout.length, loadMs, problems,
  };
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
let docs = null;
if (options.docs) {
  docs = new Map([["listed-not-enabled", "report-normal.png"], ["host-failure", "report-host-failure.png"]]);
  docs.dir = path.resolve(options.docs);
}
const results = [];
try {
  for (const c of cases()) {
    if (docs && !docs.has(c.label)) continue;
    try {
      results.push(await check(browser, c, docs));
    } catch (error) {
      results.push({ label: c.label, status: "?", consoleErrors: "?", requests: "?", serious: "?", minor: "?",
        bytes: NaN, loadMs: "?", problems: [String(error).split("\n")[0]] });
    }
  }
} finally {
  await browser.close();
}

const yes = (b) => (b === undefined ? "?" : b ? "equal" : "DIFFER");
const lines = [
  "| Profile | Status | Values | Reasons | Copy as text | Console errors | Requests | axe serious+critical (minor) | Page | Load |",
  "|---|---|---|---|---|---|---|---|---|---|",
  ...results.map((r) => `| ${r.label} | ${r.status} | ${yes(r.values)} | ${yes(r.reasons)} | ${yes(r.copy)} | ` +
    `${r.consoleErrors} | ${r.requests} | ${r.serious} (${r.minor}) | ${Number.isNaN(r.bytes) ? "?" : (r.bytes / 1024).toFixed(0)} KB | ${r.loadMs} ms |`),
];
writeFileSync(path.join(out, "report.md"), lines.join("\n") + "\n");
console.log(lines.join("\n"));
for (const r of results) {
  for (const p of r.problems) console.error(`check-pages: ${r.label}: ${p}`);
}
const failed = results.filter((r) => r.problems.length > 0).length;
writeFileSync(path.join(out, "tally"), `${failed} ${results.length}\n`);
process.exit(failed === 0 ? 0 : 1);
