// The page's frame rate on headless chromium's software GPU (SwiftShader), as a phone held upright
// sees it: the browser build opens level 1 in a 360 x 640 viewport at 3 device pixels a point, a
// touch starts it, and the page's frames are counted for a few seconds while the hero runs and
// again once the first fight has slowed time (no touches then, so the fight lasts). Prints the
// frames a second of each, what a frame of the fight cost the GL (draw calls, triangles, state
// changes), the canvas's drawing buffer and its scale (pixels per CSS pixel, which
// the page lowers while it cannot keep up) at the end of each, and with STILLSHOT_SCREENSHOT=FILE
// saves the page at the end of the fight as a PNG.
//
//   node bench/page-fps.mjs [BUILD_FOLDER]      default: build-web/ (scripts/web.sh --build-only)
//   STILLSHOT_UNCAPPED=1 node bench/page-fps.mjs
//       frames are not held to the display's 60 a second: how many the GPU process can draw, a
//       figure that still moves where the capped one sits at 60 or jumps between vsync steps
//   taskset -c 0,1 node bench/page-fps.mjs      the browser confined to two cores
//   STILLSHOT_PIXEL_SCALE=1 node bench/page-fps.mjs
//       the drawing buffer held at that many pixels per CSS pixel, whatever the frame rate: two
//       builds compared at one scale, where the page's own choice of scale would hide a change
//   (each phase also prints the processor time chromium's GPU process spent a frame, a figure
//   less swayed than the frame rate by other work on the machine)
//
// Needs tests/web's packages (npm ci there) and /usr/bin/chromium.
import { createRequire } from "node:module";
import fs from "node:fs";

import { serve } from "../scripts/serve-web.mjs";

const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");

const buildFolder = process.argv[2] ?? new URL("../build-web/", import.meta.url).pathname;
const phone = { width: 360, height: 640, deviceScaleFactor: Number(process.env.STILLSHOT_PIXEL_RATIO ?? 3),
                isMobile: true, hasTouch: true };
const measuredSeconds = 4;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The processor time (user and system, in milliseconds) the browser's processes of one type
// have used so far, from /proc (chromium's GPU process draws the page).
function processorMilliseconds(type) {
  const ticksPerSecond = 100;
  let total = 0;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    let commandLine;
    let stat;
    try {
      commandLine = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8");
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;
    }
    if (!commandLine.includes(browserMarker) || !commandLine.includes(`--type=${type}`)) {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    total += (Number(fields[11]) + Number(fields[12])) * 1000 / ticksPerSecond;
  }
  return total;
}

async function framesPerSecond(page) {
  const before = await page.evaluate(() => window.stillshot.frames());
  const gpuBefore = processorMilliseconds("gpu-process");
  const started = Date.now();
  await sleep(measuredSeconds * 1000);
  const frames = (await page.evaluate(() => window.stillshot.frames())) - before;
  const gpu = (processorMilliseconds("gpu-process") - gpuBefore) / frames;
  return { fps: frames / ((Date.now() - started) / 1000), gpu };
}

async function drawingBuffer(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("game");
    return `${canvas.width} x ${canvas.height} at ${window.stillshot.pixelScale()}`;
  });
}

async function waitFor(page, predicate, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if ((await page.evaluate(() => window.stillshot.trace)).some(predicate)) {
      return true;
    }
    await sleep(100);
  }
  return false;
}

if (!fs.existsSync(`${buildFolder}/stillshot.wasm`)) {
  console.error(`no browser build in ${buildFolder}`);
  process.exit(2);
}
const server = await serve(buildFolder);
// Marks this run's browser processes among others on the machine.
const browserMarker = `--user-data-dir=${fs.mkdtempSync("/tmp/page-fps-")}`;
const browser = await puppeteer.launch({
  executablePath: process.env.STILLSHOT_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: [browserMarker, "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         ...(process.env.STILLSHOT_UNCAPPED ? ["--disable-gpu-vsync", "--disable-frame-rate-limit"] : [])],
});
try {
  const page = await browser.newPage();
  await page.setViewport(phone);
  await page.goto(`${server.url}?scene=1`);
  await page.waitForFunction(() => window.stillshot.firstFrame !== null || window.stillshot.failure !== null,
                             { timeout: 60000 });
  if (process.env.STILLSHOT_PIXEL_SCALE) {
    await page.evaluate((scale) => window.stillshot.holdPixelScale(scale), Number(process.env.STILLSHOT_PIXEL_SCALE));
  }
  const opening = await drawingBuffer(page);
  await page.touchscreen.tap(phone.width / 2, phone.height / 2);
  if (!(await waitFor(page, (r) => r.kind === "event" && r.name === "OnStartMoving", 20))) {
    throw new Error("the hero never set off");
  }
  await sleep(500);
  const running = await framesPerSecond(page);
  const runningBuffer = await drawingBuffer(page);
  if (!(await waitFor(page, (r) => r.kind === "timescale" && r.scale < 1, 60))) {
    throw new Error("no fight slowed time");
  }
  await sleep(500);
  const fighting = await framesPerSecond(page);
  const fightingBuffer = await drawingBuffer(page);
  // (null from a build without the hook)
  const drawn = await page.evaluate(() => window.stillshot.frameStatistics?.() ?? null);
  if (process.env.STILLSHOT_SCREENSHOT) {
    await page.screenshot({ path: process.env.STILLSHOT_SCREENSHOT });
  }
  console.log(`drawing buffer ${opening} opening; ${running.fps.toFixed(1)} fps running (${runningBuffer}, ` +
              `GPU process ${running.gpu.toFixed(1)} ms a frame), ${fighting.fps.toFixed(1)} fps in the first ` +
              `fight (${fightingBuffer}, GPU process ${fighting.gpu.toFixed(1)} ms a frame` +
              (drawn === null ? ")" : `; ${drawn.drawCalls} draw calls, ${drawn.triangles} triangles, ` +
                                      `${drawn.stateChanges} state changes a frame)`));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(browserMarker.slice(browserMarker.indexOf("=") + 1), { recursive: true, force: true });
}
