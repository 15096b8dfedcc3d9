// The generated sets of set-diff.sh and the check of the diff against the
// single runs.
//
//   node sets.mjs edit A B OTHER   changes B (and a few of A) in place
//   node sets.mjs check A B A.jsonl B.jsonl SUMMARY_A SUMMARY_B DIFF
//
// edit: B starts as a copy of A. Of A's profiles in path order, by index:
// some are B's in OTHER (generated with another seed) under the same name,
// some refuse every encoder entry in B, some have the encoder list emptied,
// the host throws in some, some are bad input in B and some in A, and some
// are removed from B.
//
// check: works out from the summaries' JSON Lines of A and of B, joined by
// relative path, every count that the diff's JSON gives (the machines
// paired, changed and on one side only; per pair of ends and per key's
// transition of value and reason, its count and first three paths) and
// checks them; each side's shares against its summary's JSON.
import { readFileSync, readdirSync, rmSync, statSync, writeFileSync, existsSync } from "node:fs";
import path from "node:path";

const [mode, ...args] = process.argv.slice(2);

// Relative paths of the *.json files under root, in byte order.
function walk(root, dir = "") {
  const found = [];
  for (const name of readdirSync(path.join(root, dir))) {
    const rel = dir === "" ? name : `${dir}/${name}`;
    if (statSync(path.join(root, rel)).isDirectory()) found.push(...walk(root, rel));
    else if (name.endsWith(".json")) found.push(rel);
  }
  return found.sort(byBytes);
}

function byBytes(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b));
}

if (mode === "edit") {
  const [a, b, other] = args;
  const edit = (root, rel, change) => {
    const file = path.join(root, rel);
    const profile = JSON.parse(readFileSync(file, "utf8"));
    change(profile);
    writeFileSync(file, JSON.stringify(profile, null, 2));
  };
  walk(a).forEach((rel, i) => {
    if (i % 10 === 1 && existsSync(path.join(other, path.basename(rel)))) {
      writeFileSync(path.join(b, rel), readFileSync(path.join(other, path.basename(rel))));
    } else if (i % 10 === 3) {
      edit(b, rel, (p) => {
        p.encoderPolicy = { disabled: structuredClone(p.codecFactory?.encoders ?? {}) };
      });
    } else if (i % 10 === 5) {
      edit(b, rel, (p) => {
        if (p.codecFactory) p.codecFactory.encoderImplNames = [];
      });
    } else if (i % 20 === 7) {
      edit(b, rel, (p) => {
        p.failure = { call: 1 + (i % 40), message: "driver update" };
      });
    } else if (i % 50 === 9) {
      writeFileSync(path.join(b, rel), "{");
    } else if (i % 50 === 19) {
      writeFileSync(path.join(a, rel), "{\"implNames\": 7}");
    } else if (i % 25 === 11) {
      rmSync(path.join(b, rel));
    }
  });
  process.exit(0);
}

const [rootA, rootB, linesA, linesB, summaryA, summaryB, diffFile] = args;
const diff = JSON.parse(readFileSync(diffFile, "utf8"));
const problems = [];
const expect = (what, got, want) => {
  const g = JSON.stringify(got);
  const w = JSON.stringify(want);
  if (g !== w) problems.push(`${what}: the diff gives ${g.slice(0, 300)}, the single runs ${w.slice(0, 300)}`);
};

// Each side's machines by relative path.
function machines(file, root) {
  const byPath = new Map();
  for (const line of readFileSync(file, "utf8").split("\n")) {
    if (line === "") continue;
    const m = JSON.parse(line);
    if (m.end === "skipped") continue;
    byPath.set(path.posix.relative(root, m.file), m);
  }
  return byPath;
}
const sides = [machines(linesA, rootA), machines(linesB, rootB)];
const keys = Object.keys(diff.keys);
const ran = (m) => m.end !== "bad-input" && m.end !== "worker-died";
// A key's state as the diff's JSON gives it.
const keyEnd = (m, key) => ran(m)
  ? { end: null, value: m.map[key] ?? null, written: !["host-threw", "interrupted"].includes(m.codes[key]), code: m.codes[key] }
  : { end: m.end, value: null, written: false, code: null };
const sameValue = (x, y) => (x.end === null && y.end === null ? x.value === y.value : x.end === y.end);

// Groups by a canonical name: count and the first three paths.
const group = (groups, name, rel) => {
  const g = groups.get(name) ?? { count: 0, examples: [] };
  g.count += 1;
  if (g.examples.length < 3) g.examples.push(rel);
  groups.set(name, g);
};
const all = [...new Set([...sides[0].keys(), ...sides[1].keys()])].sort(byBytes);
const want = { paired: 0, changed: 0, only: [[], []], ends: new Map(), keys: {} };
for (const key of keys) want.keys[key] = { values: new Map(), reasons: new Map(), valueCount: 0, reasonCount: 0 };
for (const rel of all) {
  const [a, b] = [sides[0].get(rel), sides[1].get(rel)];
  if (!a || !b) {
    want.only[a ? 0 : 1].push(rel);
    continue;
  }
  want.paired += 1;
  let changed = a.end !== b.end || a.end === "worker-died";
  if (changed) group(want.ends, JSON.stringify([a.end, b.end]), rel);
  for (const key of keys) {
    const [x, y] = [keyEnd(a, key), keyEnd(b, key)];
    const k = want.keys[key];
    if (!sameValue(x, y)) {
      changed = true;
      k.valueCount += 1;
      group(k.values, JSON.stringify([x, y]), rel);
    } else if (JSON.stringify(x) !== JSON.stringify(y)) {
      k.reasonCount += 1;
      group(k.reasons, JSON.stringify([x, y]), rel);
    }
  }
  if (changed) want.changed += 1;
}
const asMap = (list, name) => new Map(list.map((t) => [name(t), { count: t.count, examples: t.examples }]));
const sorted = (map) => [...map.entries()].sort((x, y) => byBytes(x[0], y[0]));

expect("machines", [diff.machines, diff.read], [all.length, all.length]);
expect("paired", diff.paired, want.paired);
expect("changed", diff.changed, want.changed);
expect("unchanged", diff.unchanged, want.paired - want.changed);
expect("only in A", [diff.onlyA.count, diff.onlyA.files], [want.only[0].length, want.only[0].slice(0, 10)]);
expect("only in B", [diff.onlyB.count, diff.onlyB.files], [want.only[1].length, want.only[1].slice(0, 10)]);
expect("ends", sorted(asMap(diff.ends, (t) => JSON.stringify([t.a, t.b]))), sorted(want.ends));
for (const key of keys) {
  const got = diff.keys[key];
  const k = want.keys[key];
  const name = (t) => JSON.stringify([t.a, t.b]);
  expect(`${key} values`, [got.valueChanged.count, sorted(asMap(got.valueChanged.transitions, name))],
    [k.valueCount, sorted(k.values)]);
  expect(`${key} reasons`, [got.reasonChanged.count, sorted(asMap(got.reasonChanged.transitions, name))],
    [k.reasonCount, sorted(k.reasons)]);
}
// The shares are each side's summary, its paths (files, examples, range) relative to its root.
[[summaryA, rootA, diff.shares.a], [summaryB, rootB, diff.shares.b]].forEach(([file, root, got], s) => {
  const relative = (value) => Array.isArray(value) ? value.map(relative)
    : value && typeof value === "object" ? Object.fromEntries(Object.entries(value).map(([k, v]) =>
      [k, ["file", "examples", "first", "last"].includes(k) ? (Array.isArray(v) ? v.map((f) => path.posix.relative(root, f)) : path.posix.relative(root, v)) : relative(v)]))
    : value;
  expect(`shares of ${"AB"[s]}`, got, relative(JSON.parse(readFileSync(file, "utf8"))));
});

const transitions = keys.reduce((n, key) => n + diff.keys[key].valueChanged.transitions.length, 0);
console.log(`${all.length} machines, ${diff.paired} paired, ${diff.changed} changed, ${diff.onlyA.count} only in A, ` +
  `${diff.onlyB.count} only in B, ${diff.ends.length} pairs of ends, ${transitions} value transitions`);
for (const p of problems) console.error(`FAIL: ${p}`);
process.exit(problems.length === 0 ? 0 : 1);
