// Shows the onset page (onset.html, jsPsych button-response trials) in Chromium with a real
// window on the X server named by DISPLAY, full screen, so that an observer reading the
// server's framebuffer sees what the page draws. Talks JSON lines with its caller:
//   {"ready":true,"x":..,"y":..}  the page is up; x, y: the middle of its target on the screen
//   (the caller writes "go")
//   {"trial":i,"onsetUs":..,"rt":..,"clickAtUs":..}  per trial, on the monotonic clock
//   {"peer":..,"browser":..,"clockBoundUs":..,"clockDriftUs":..}  at the end
// The page's clock (performance.now) is matched to the monotonic clock by round trips.
//
//   node onset.mjs [--trials N] [--chromium PATH]

import { chromium } from "playwright-core";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { createInterface } from "node:readline";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const trials = Number(option("--trials", "100"));
const executablePath = option("--chromium", "/usr/bin/chromium");
const say = (o) => console.log(JSON.stringify(o));
if (!Number.isInteger(trials) || trials < 1) {
  say({ failed: "--trials must be a whole number of at least 1" });
  process.exit(2);
}
if (!process.env.DISPLAY) {
  say({ skipped: "no X display for the browser's window" });
  process.exit(0);
}

const here = dirname(fileURLToPath(import.meta.url));
const profile = mkdtempSync(join(tmpdir(), "tessivolta-onset-"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;  // CLOCK_MONOTONIC on Linux

let context;
try {
  context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: false,
    viewport: null,
    ignoreDefaultArgs: ["--enable-automation"],
    args: ["--kiosk", "--window-position=0,0", "--no-sandbox", "--disable-gpu", "--no-first-run",
      "--noerrdialogs", "--disable-infobars", "--disable-session-crashed-bubble", "--disable-quic",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--allow-file-access-from-files"],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const onsets = [];
  let finished;
  const done = new Promise((r) => { finished = r; });
  let offset = 0;  // page time minus monotonic time, ms
  await page.exposeFunction("benchOnset", (t) => { onsets.push(t); });
  await page.exposeFunction("benchResponse", (rt, clickAt) => {
    const i = onsets.length - 1;
    say({ trial: i, onsetUs: Math.round((onsets[i] - offset) * 1000), rt,
      clickAtUs: clickAt === null ? null : Math.round((clickAt - offset) * 1000) });
  });
  await page.exposeFunction("benchDone", () => finished());
  await page.goto(pathToFileURL(join(here, "onset.html")).href + `?trials=${trials}`);
  await sleep(1500);  // the window is full screen and drawn

  // The quickest fifth of 200 round trips give the offset (median), within half their round trip.
  const matchClocks = async () => {
    const samples = [];
    for (let i = 0; i < 200; i++) {
      const t0 = monotonicMs();
      const p = await page.evaluate(() => performance.now());
      const t1 = monotonicMs();
      samples.push({ rtt: t1 - t0, offset: p - (t0 + t1) / 2 });
    }
    samples.sort((a, b) => a.rtt - b.rtt);
    const quick = samples.slice(0, 40).map((s) => s.offset).sort((a, b) => a - b);
    return { offset: quick[20], bound: samples[39].rtt / 2 };
  };
  const before = await matchClocks();
  offset = before.offset;
  const centre = await page.evaluate(() => ({
    x: Math.round(window.screenX + window.innerWidth / 2),
    y: Math.round(window.screenY + (window.outerHeight - window.innerHeight) + window.innerHeight / 2),
  }));
  say({ ready: true, ...centre });

  const input = createInterface({ input: process.stdin });
  const first = await input[Symbol.asyncIterator]().next();
  input.close();
  if (!first.done && first.value.trim() === "go") {
    await page.evaluate(() => window.benchStart());
    await Promise.race([done, sleep(trials * 5000)]);
  }
  const after = await matchClocks();
  const version = JSON.parse(readFileSync(join(here, "node_modules/jspsych/package.json"), "utf8")).version;
  say({ peer: `jsPsych ${version}`, browser: context.browser()?.version() ?? "Chromium",
    clockBoundUs: Math.round(before.bound * 1000), clockDriftUs: Math.round((after.offset - before.offset) * 1000) });
} catch (e) {
  say({ failed: String(e.message ?? e).split("\n")[0] });
  process.exitCode = 1;
} finally {
  await context?.close().catch(() => {});
  rmSync(profile, { recursive: true, force: true });
}
