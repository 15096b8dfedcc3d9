// Runs the DuckDB query of docs/host-profiles.md ("Past one machine") on
// the summary's JSON Lines and checks that it gives the summary's counts.
//   node check.mjs <guide.md> <machines.jsonl> <summary.json>
import { readFileSync } from "node:fs";
import { DuckDBInstance } from "@duckdb/node-api";

const [guidePath, linesPath, summaryPath] = process.argv.slice(2);
const guide = readFileSync(guidePath, "utf8");
const section = guide.indexOf("### Past one machine");
const block = /```sql\n([\s\S]*?)```/.exec(guide.slice(section));
if (section < 0 || !block) {
  console.error(`${guidePath}: no DuckDB query under "Past one machine"`);
  process.exit(1);
}
const sql = block[1].replace("'machines.jsonl'", `'${linesPath.replaceAll("'", "''")}'`);

const instance = await DuckDBInstance.create(":memory:");
const connection = await instance.connect();
const rows = (await connection.runAndReadAll(sql)).getRowObjects();

// "key value code count", one per row, from each side; the value as JSON, so
// that an absent key (null) and the values "" and "(none)" stay apart.
const fromQuery = rows
  .map((r) => `${r.key} ${JSON.stringify(r.value)} ${r.code} ${r.machines}`)
  .sort();
const summary = JSON.parse(readFileSync(summaryPath, "utf8"));
const fromSummary = [];
for (const [key, values] of Object.entries(summary.keys)) {
  for (const v of values) {
    for (const [code, c] of Object.entries(v.codes)) {
      fromSummary.push(`${key} ${JSON.stringify(v.value)} ${code} ${c.count}`);
    }
  }
}
fromSummary.sort();
const same =
  fromQuery.length === fromSummary.length && fromQuery.every((row, i) => row === fromSummary[i]);
console.log(sql);
console.log(fromQuery.join("\n"));
if (!same) {
  console.error("the query's counts differ from the summary's:\n" + fromSummary.join("\n"));
  process.exit(1);
}
console.log(`the query gives the summary's ${fromQuery.length} counts of ${summary.read} profiles`);
