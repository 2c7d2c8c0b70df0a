// One level, one input script, two builds: the browser build's engine and game (run under Node)
// and the native program reach the same events, deaths and scenes in the same frames, and end
// the same way. Positions may differ in their last digits (the two Bullet builds are not
// bit-identical), so only what the game decides is compared, not where bodies are.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { test } from "node:test";

const source = new URL("../../", import.meta.url).pathname;
const webRun = process.env.STILLSHOT_WEB_RUN ?? `${source}build-web/stillshot-run.js`;
const nativeRun = process.env.STILLSHOT_NATIVE ?? `${source}build/stillshot`;
const kinds = "scene,event,death,prefs,end";

function decisions(command, args) {
  const prefs = fs.mkdtempSync("/tmp/stillshot-same-run-");
  try {
    const output = execFileSync(command, [...args, "--prefs", `${prefs}/prefs.json`, "--trace", "-",
                                          "--trace-kinds", kinds, "--assets", `${source}assets`],
                                { encoding: "utf8", maxBuffer: 64 << 20 });
    return output.trim().split("\n").map((line) => {
      const { real, time, ...record } = JSON.parse(line);
      return record;
    });
  } finally {
    fs.rmSync(prefs, { recursive: true, force: true });
  }
}

const cases = [
  { name: "level 1 with the first tap alone: the hero runs into the fight and is shot",
    args: ["--scene", "1", "--seconds", "20", "--input", `${source}assets/input/first-tap.json`] },
  { name: "the manager scene opens the saved level",
    args: ["--scene", "0", "--seconds", "3", "--input", `${source}assets/input/first-tap.json`] },
];

for (const { name, args } of cases) {
  test(name, () => {
    assert.ok(fs.existsSync(webRun), `no ${webRun}: scripts/web.sh --test builds it`);
    assert.ok(fs.existsSync(nativeRun), `no ${nativeRun}: scripts/build.sh builds it`);
    const native = decisions(nativeRun, ["run", ...args]);
    const web = decisions("node", [webRun, ...args]);
    assert.ok(native.some((r) => r.kind === "event"), "the native run raised no event");
    assert.deepEqual(web, native);
  });
}
