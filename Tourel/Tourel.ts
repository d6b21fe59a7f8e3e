<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>FormGuide</name>
    <message><source>下一步</source><translation>Next</translation></message>
    <message><source>开始使用</source><translation>Get started</translation></message>
    <message><source>提交任务</source><translation>Submit</translation></message>
    <message><source>查看进度</source><translation>Progress</translation></message>
    <message><source>下载结果</source><translation>Results</translation></message>
    <message><source>Korvane</source><translation>Korvane</translation></message>
    <message><source>Korvane•Lumeno渲版</source><translation>Korvane•Lumeno Render Edition</translation></message>
</context>
</TS>
